// A small honest document tree for the document module's stand-in: a
// document holds sections, a section its body, a body its paragraphs, a
// paragraph its runs, and a run its text. A builder writes at the end of the
// document; saving to a Python file object writes the text the document holds.
// It is a partner for the binding, not a document library: nothing else of the
// managed API is imitated, and file names given to it are never opened.
#include "WrpInterop.Tovrin.Scrivel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovrin_standin::generated::scrivel {
namespace {

// The paragraph break of the managed text model.
constexpr char16_t kParagraphBreak = u'\r';

std::shared_ptr<ItemsObject> node(const RuntimeType& type) {
    return std::make_shared<ItemsObject>(type, std::vector<Value>{});
}

ItemsObject* items_of(const ObjectRef& object) { return dynamic_cast<ItemsObject*>(object.get()); }

ObjectRef last_child(const ObjectRef& parent) {
    ItemsObject* items = items_of(parent);
    if (!items || items->items().empty()) return nullptr;
    const ObjectRef* last = std::get_if<ObjectRef>(&items->items().back());
    return last ? *last : nullptr;
}

// A new handle to the first or last child of a node, null when it has none.
void* child_handle(void* parent, bool last) {
    ItemsObject* items = items_of(live(parent));
    if (!items || items->items().empty()) return nullptr;
    const ObjectRef* child = std::get_if<ObjectRef>(last ? &items->items().back() : &items->items().front());
    return child && *child ? new_handle(*child) : nullptr;
}

void append_child(const ObjectRef& parent, ObjectRef child) {
    if (ItemsObject* items = items_of(parent)) {
        items->items().emplace_back(std::move(child));
        ++items->version;
    }
}

std::shared_ptr<ItemsObject> new_paragraph() { return node(type_Paragraph()); }

// A new document: one section whose body holds one empty paragraph.
ObjectRef new_document() {
    auto body = node(type_Body());
    append_child(body, new_paragraph());
    auto section = node(type_Section());
    append_child(section, body);
    auto document = node(type_Document());
    append_child(document, section);
    return document;
}

// The text of a node: a run's text, the runs of a paragraph followed by the
// paragraph break, the concatenated text of any other container.
std::u16string text_of(const ObjectRef& object) {
    if (!object) return {};
    if (&object->type() == &type_Run()) return object->get<std::u16string>("Text");
    std::u16string text;
    if (ItemsObject* items = items_of(object)) {
        for (const Value& child : items->items()) {
            if (const ObjectRef* c = std::get_if<ObjectRef>(&child)) text += text_of(*c);
        }
    }
    if (&object->type() == &type_Paragraph()) text += kParagraphBreak;
    return text;
}

// A new collection of the given type holding the node's children as they are now.
void* children_as(const RuntimeType& collection, const ObjectRef& parent) {
    ItemsObject* items = items_of(parent);
    if (!items) return nullptr;
    return new_handle(std::make_shared<ItemsObject>(collection, items->items()));
}

ObjectRef body_of(const ObjectRef& document) { return last_child(last_child(document)); }

// The builder's cursor: the last paragraph of the document's last section.
ObjectRef current_paragraph(const ObjectRef& builder) {
    return builder ? last_child(body_of(builder->get<ObjectRef>("Document"))) : nullptr;
}

void write_run(const ObjectRef& builder, const StringArg* text) {
    ObjectRef paragraph = current_paragraph(builder);
    if (!paragraph) return;
    auto run = make_object(type_Run());
    run->set("Text", to_utf16(text));
    // The run takes the builder's character formatting as it is now.
    run->set("Bold", builder->get<bool>("Bold"));
    run->set("Italic", builder->get<bool>("Italic"));
    append_child(paragraph, run);
}

ObjectRef insert_paragraph(const ObjectRef& builder) {
    ObjectRef body = builder ? body_of(builder->get<ObjectRef>("Document")) : nullptr;
    if (!body) return nullptr;
    auto paragraph = new_paragraph();
    append_child(body, paragraph);
    return paragraph;
}

// The builder's formatting objects: made on first use and kept with it.
void* kept_object(void* handle, const char* name, const RuntimeType& type) {
    ObjectRef builder = live(handle);
    if (!builder) return nullptr;
    ObjectRef kept = builder->get<ObjectRef>(name);
    if (!kept) {
        kept = make_object(type);
        builder->set(name, kept);
    }
    return new_handle(kept);
}

// Writes the document's text, paragraphs ending "\r\n", in UTF-8 to a Python
// file object through the module's raw-I/O callbacks; a managed stream or no
// stream receives nothing.
// False with a managed exception raised, or the write's Python error pending.
bool write_text(void* document, const VariantArg* stream) {
    ObjectRef held = live(document);
    if (!held) return false;
    if (!stream || stream->kind != 2) return true;
    void*** tables = static_callbacks();
    if (!tables || !tables[8]) {
        raise_managed("System.InvalidOperationException", "raw-I/O callbacks not handed over");
        return false;
    }
    using Write = std::int32_t (*)(PyObj, const void*, std::int32_t);
    auto write = reinterpret_cast<Write>(tables[8][0]);
    std::u16string text;
    for (char16_t unit : text_of(held)) {
        text += unit;
        if (unit == kParagraphBreak) text += u'\n';
    }
    std::string bytes = utf16_to_utf8(text);
    // A failed write leaves its Python error pending for the caller.
    return write(stream->value, bytes.data(), static_cast<std::int32_t>(bytes.size())) >= 0;
}

void* save_result() { return new_handle(make_object(type_SaveOutputParameters())); }

void* copy_of(void* handle) {
    ObjectRef object = live(handle);
    return object ? new_handle(object->clone()) : nullptr;
}

void* downcast(void* handle, const RuntimeType& type) {
    ObjectRef object = live(handle);
    return object && object->type().is_assignable_to(type) ? new_handle(object) : nullptr;
}

}  // namespace

// ---- documents --------------------------------------------------------------------

void* Document_ctor_000_Document() { return new_handle(new_document()); }
void* Document_ctor_001_Document(const StringArg*) { return new_handle(new_document()); }
void* Document_ctor_002_Document(const StringArg*, void*) { return new_handle(new_document()); }
void* Document_ctor_003_Document(const VariantArg*) { return new_handle(new_document()); }
void* Document_ctor_004_Document(const VariantArg*, void*) { return new_handle(new_document()); }

void* Document_get_Sections(void* handle) { return children_as(type_SectionCollection(), live(handle)); }
void* Document_get_FirstSection(void* handle) { return child_handle(handle, false); }
void* Document_get_LastSection(void* handle) { return child_handle(handle, true); }

void* Document_call_000_Save(void*, const StringArg*) { return save_result(); }
void* Document_call_001_Save(void*, const StringArg*, std::int32_t) { return save_result(); }
void* Document_call_002_Save(void*, const StringArg*, void*) { return save_result(); }
void* Document_call_003_Save(void* handle, const VariantArg* stream, std::int32_t) {
    if (!write_text(handle, stream)) return nullptr;
    return save_result();
}
void* Document_call_004_Save(void* handle, const VariantArg* stream, void*) {
    if (!write_text(handle, stream)) return nullptr;
    return save_result();
}

// ---- the tree -------------------------------------------------------------------------

void* Section_get_Body(void* handle) {
    ObjectRef body = last_child(live(handle));
    return body ? new_handle(body) : nullptr;
}

void* Story_get_Paragraphs(void* handle) { return children_as(type_ParagraphCollection(), live(handle)); }
void* Story_get_FirstParagraph(void* handle) { return child_handle(handle, false); }
void* Story_get_LastParagraph(void* handle) { return child_handle(handle, true); }

void* Paragraph_get_Runs(void* handle) { return children_as(type_RunCollection(), live(handle)); }

void* CompositeNode_get_ChildNodes(void* handle) { return children_as(type_NodeCollection(), live(handle)); }

PyObj Node_call_000_GetText(void* handle) { return build_str(text_of(live(handle))); }
PyObj CompositeNode_call_000_GetText(void* handle) { return build_str(text_of(live(handle))); }
PyObj Paragraph_call_000_GetText(void* handle) { return build_str(text_of(live(handle))); }
PyObj Run_call_000_GetText(void* handle) { return build_str(text_of(live(handle))); }

// ---- downcasts: the same node when it is of the class, else null ---------------------

void* Node_call_000_AsDocument(void* handle) { return downcast(handle, type_Document()); }
void* Node_call_000_AsSection(void* handle) { return downcast(handle, type_Section()); }
void* Node_call_000_AsBody(void* handle) { return downcast(handle, type_Body()); }
void* Node_call_000_AsHeaderFooter(void* handle) { return downcast(handle, type_HeaderFooter()); }
void* Node_call_000_AsTable(void* handle) { return downcast(handle, type_Table()); }
void* Node_call_000_AsRow(void* handle) { return downcast(handle, type_Row()); }
void* Node_call_000_AsCell(void* handle) { return downcast(handle, type_Cell()); }
void* Node_call_000_AsParagraph(void* handle) { return downcast(handle, type_Paragraph()); }
void* Node_call_000_AsBookmarkStart(void* handle) { return downcast(handle, type_BookmarkStart()); }
void* Node_call_000_AsBookmarkEnd(void* handle) { return downcast(handle, type_BookmarkEnd()); }
void* Node_call_000_AsEditableRangeStart(void* handle) { return downcast(handle, type_EditableRangeStart()); }
void* Node_call_000_AsEditableRangeEnd(void* handle) { return downcast(handle, type_EditableRangeEnd()); }
void* Node_call_000_AsGroupShape(void* handle) { return downcast(handle, type_GroupShape()); }
void* Node_call_000_AsShape(void* handle) { return downcast(handle, type_Shape()); }
void* Node_call_000_AsComment(void* handle) { return downcast(handle, type_Comment()); }
void* Node_call_000_AsFootnote(void* handle) { return downcast(handle, type_Footnote()); }
void* Node_call_000_AsRun(void* handle) { return downcast(handle, type_Run()); }
void* Node_call_000_AsFieldStart(void* handle) { return downcast(handle, type_FieldStart()); }
void* Node_call_000_AsFieldSeparator(void* handle) { return downcast(handle, type_FieldSeparator()); }
void* Node_call_000_AsFieldEnd(void* handle) { return downcast(handle, type_FieldEnd()); }
void* Node_call_000_AsFormField(void* handle) { return downcast(handle, type_FormField()); }
void* Node_call_000_AsSpecialChar(void* handle) { return downcast(handle, type_SpecialChar()); }
void* Node_call_000_AsSmartTag(void* handle) { return downcast(handle, type_SmartTag()); }
void* Node_call_000_AsStructuredDocumentTag(void* handle) { return downcast(handle, type_StructuredDocumentTag()); }
void* Node_call_000_AsStructuredDocumentTagRangeStart(void* handle) { return downcast(handle, type_StructuredDocumentTagRangeStart()); }
void* Node_call_000_AsStructuredDocumentTagRangeEnd(void* handle) { return downcast(handle, type_StructuredDocumentTagRangeEnd()); }
void* Node_call_000_AsGlossaryDocument(void* handle) { return downcast(handle, type_GlossaryDocument()); }
void* Node_call_000_AsBuildingBlock(void* handle) { return downcast(handle, type_BuildingBlock()); }
void* Node_call_000_AsCommentRangeStart(void* handle) { return downcast(handle, type_CommentRangeStart()); }
void* Node_call_000_AsCommentRangeEnd(void* handle) { return downcast(handle, type_CommentRangeEnd()); }
void* Node_call_000_AsOfficeMath(void* handle) { return downcast(handle, type_OfficeMath()); }
void* Node_call_000_AsSubDocument(void* handle) { return downcast(handle, type_SubDocument()); }
void* Node_call_000_AsCompositeNode(void* handle) { return downcast(handle, type_CompositeNode()); }

// A copy of the node with its children (the children themselves shared).
void* Document_call_000_Clone(void* handle) { return copy_of(handle); }
void* Section_call_000_Clone(void* handle) { return copy_of(handle); }
void* Node_call_000_Clone(void* handle, bool) { return copy_of(handle); }

// ---- the builder ----------------------------------------------------------------------

void* DocumentBuilder_ctor_000_DocumentBuilder() {
    auto builder = make_object(type_DocumentBuilder());
    builder->set("Document", new_document());
    return new_handle(builder);
}

void* DocumentBuilder_ctor_001_DocumentBuilder(void* document) {
    ObjectRef target = object_of(document);
    if (!target) {
        raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'doc')");
        return nullptr;
    }
    auto builder = make_object(type_DocumentBuilder());
    builder->set("Document", target);
    return new_handle(builder);
}

void DocumentBuilder_call_000_Write(void* handle, const StringArg* text) { write_run(live(handle), text); }

void DocumentBuilder_call_000_Writeln(void* handle, const StringArg* text) {
    ObjectRef builder = live(handle);
    write_run(builder, text);
    insert_paragraph(builder);
}

void DocumentBuilder_call_001_Writeln(void* handle) { insert_paragraph(live(handle)); }

void* DocumentBuilder_call_000_InsertParagraph(void* handle) {
    ObjectRef paragraph = insert_paragraph(live(handle));
    return paragraph ? new_handle(paragraph) : nullptr;
}

void* DocumentBuilder_get_CurrentParagraph(void* handle) {
    ObjectRef paragraph = current_paragraph(live(handle));
    return paragraph ? new_handle(paragraph) : nullptr;
}

void* DocumentBuilder_get_Font(void* handle) { return kept_object(handle, "Font", type_Font()); }
void* DocumentBuilder_get_ParagraphFormat(void* handle) {
    return kept_object(handle, "ParagraphFormat", type_ParagraphFormat());
}

}  // namespace tovrin_standin::generated::scrivel
