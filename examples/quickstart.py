"""Start the managed runtime inside Python, write a document and read it back."""

import io

import tovrin.kernova as kernova
import tovrin.mirrox as mirrox
import tovrin.scrivel as scrivel
import tovrin.sweepa as sweepa

print("tovrin.sweepa", sweepa.VERSION, "- compatible back to", sweepa._BACKWARD_COMPATIBILITY_THRESHOLD)

day_of_week = mirrox.Type.get_type("System.DayOfWeek")
print(day_of_week.full_name, "derives from", day_of_week.base_type.full_name)
print("is an enum:", day_of_week.is_enum, "- names:", list(day_of_week.get_enum_names()))

enum_type = kernova.type_of(mirrox.Enum)
print("mirrox.Enum wraps", enum_type.full_name,
      "- assignable from DayOfWeek:", enum_type.is_assignable_from(day_of_week))

# A document written with a builder: plain text, a bold run, a new paragraph.
document = scrivel.Document()
builder = scrivel.DocumentBuilder(document)
print("paragraph format of the cursor:", type(builder.paragraph_format).__name__)
builder.write("Hello from ")
builder.bold = True
builder.writeln("tovrin")
builder.bold = False
builder.write("A second paragraph.")

print("document text:", repr(document.get_text()))
body = document.first_section.body
paragraphs = body.paragraphs
print("first paragraph:", repr(paragraphs[0].get_text()))
for node in paragraphs:
    # Iterating a node collection yields Node objects; indexing a typed
    # collection gives its element class.
    runs = node.as_paragraph().runs
    print("paragraph runs:", [runs[i].text for i in range(runs.count)])

stream = io.BytesIO()
document.save(stream, scrivel.SaveFormat.TEXT)
print("saved as text:", stream.getvalue())
