/*
 * Gathers the native callbacks into nine static tables of untyped addresses, grouped by the kind
 * of Python value they work on, and exposes them through one outer table. The managed side fetches
 * that outer table once and then picks a table and a slot by number. Nothing here carries a length
 * or a signature, so positions, array sizes and function types must all agree with the managed
 * declarations.
 */
#include "runtime/py_wrapper_callbacks.h"

#include "runtime/py_array_conv.h"
#include "runtime/py_arrlist_conv.h"
#include "runtime/py_bool_convert.h"
#include "runtime/py_buffer_convert.h"
#include "runtime/py_char_convert.h"
#include "runtime/py_date_convert.h"
#include "runtime/py_dec_convert.h"
#include "runtime/py_float_convert.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_ilist_conv.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_oiter_clbk.h"
#include "runtime/py_olist_clbk.h"
#include "runtime/py_oseq_clbk.h"
#include "runtime/py_rawio_clbk.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_ucol_clbk.h"
#include "runtime/py_uuid_convert.h"

namespace tovrin {
namespace {

// Drops the function's type so that unlike signatures fit in one array. From here on the compiler
// cannot notice a callback whose parameters differ from what the caller passes.
template <class Fn>
void* clbk(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// Slots do not line up with those of the write table: a Guid is read through slot 10 but written
// through slot 11.
void* m_py_read_callbacks[11] = {
    clbk(&fn_read_py_string),        clbk(&fn_read_py_bool),
    clbk(&fn_read_py_vers_long),     clbk(&fn_read_py_double),
    clbk(&fn_read_py_decimal),       clbk(&fn_read_py_decimal_tuple),
    clbk(&fn_read_py_vers_datetime), clbk(&fn_read_py_vers_date),
    clbk(&fn_read_py_vers_time),     clbk(&fn_read_py_datetimedelta),
    clbk(&fn_read_py_guid),
};

// The declared size catches an entry too many at compile time, but an entry too few only leaves a
// null pointer in the last slot. This holds for the other tables too.
void* m_py_write_callbacks[13] = {
    clbk(&fn_write_py_tpo),          clbk(&fn_write_py_bool),
    clbk(&fn_write_py_long),         clbk(&fn_write_py_ulong),
    clbk(&fn_write_py_longlong),     clbk(&fn_write_py_ulonglong),
    clbk(&fn_write_py_double),       clbk(&fn_write_py_decimal),
    clbk(&fn_write_py_date_time),    clbk(&fn_write_py_date_time_offset),
    clbk(&fn_write_py_datetimedelta), clbk(&fn_write_py_guid),
    clbk(&fn_write_py_char),
};

void* m_py_buffer_callbacks[4] = {
    clbk(&fn_get_sizeof_py_byffer),
    clbk(&fn_create_py_byffer),
    clbk(&fn_read_py_buffer_view),
    clbk(&fn_release_py_buffer),
};

// A table of one entry still takes its own place in the outer table, so the tables after it keep
// their numbers.
void* m_py_tpo_api_callbacks[1] = {clbk(&fn_try_write_py_tpo)};

void* m_py_iter_callbacks[1] = {clbk(&fn_clbk_iter_next)};

// Slots 8 and 9 create lists with empty places, which are then filled through slot 7 of the olist
// table. The slot order is not the declaration order of the header: the object length comes fifth
// there but sits in slot 7 here.
void* m_py_ucol_callbacks[11] = {
    clbk(&fn_clbk_ucol_list_length),       clbk(&fn_clbk_ucol_list_longlength),
    clbk(&fn_clbk_ucol_remove_at),         clbk(&fn_clbk_ucol_clear),
    clbk(&fn_clbk_ucol_sequence_length),   clbk(&fn_clbk_ucol_sequence_longlength),
    clbk(&fn_clbk_ucol_get_enumerator),    clbk(&fn_clbk_ucol_object_length),
    clbk(&fn_clbk_ucol_create_fast_list),  clbk(&fn_clbk_ucol_create_fast_longlist),
    clbk(&fn_clbk_ucol_get_unicode_bytes),
};

// Slots 8 to 10 wrap managed lists, array lists and arrays handed back to
// Python; they live with the list and array wrapper types.
void* m_py_olist_callbacks[11] = {
    clbk(&fn_clbk_olist_get_item),         clbk(&fn_clbk_olist_set_item),
    clbk(&fn_clbk_olist_add),              clbk(&fn_clbk_olist_insert),
    clbk(&fn_clbk_olist_remove),           clbk(&fn_clbk_olist_contains),
    clbk(&fn_clbk_olist_index_of),         clbk(&fn_clbk_olist_set_fast_item),
    clbk(&fn_clbk_olist_write_clr_ilist),  clbk(&fn_clbk_olist_write_clr_arrlist),
    clbk(&fn_clbk_olist_write_clr_array),
};

// Not a prefix of the olist table: contains is slot 1 here and slot 5 there.
void* m_py_oseq_callbacks[3] = {
    clbk(&fn_clbk_oseq_get_item),
    clbk(&fn_clbk_oseq_contains),
    clbk(&fn_clbk_oseq_index_of),
};

void* m_py_rawio_callbacks[12] = {
    clbk(&fn_clbk_rawio_write),    clbk(&fn_clbk_rawio_write_byte), clbk(&fn_clbk_rawio_read),
    clbk(&fn_clbk_rawio_readbyte), clbk(&fn_clbk_rawio_seek),       clbk(&fn_clbk_rawio_flush),
    clbk(&fn_clbk_rawio_close),    clbk(&fn_clbk_rawio_readable),   clbk(&fn_clbk_rawio_writable),
    clbk(&fn_clbk_rawio_seekable), clbk(&fn_clbk_rawio_tell),       clbk(&fn_clbk_rawio_length),
};

// Add new tables at the end; one put in the middle would shift the number of each table behind it.
void** m_all_py_wrapper_callbacks[9] = {
    m_py_read_callbacks,  m_py_write_callbacks, m_py_buffer_callbacks,
    m_py_tpo_api_callbacks, m_py_iter_callbacks, m_py_ucol_callbacks,
    m_py_olist_callbacks, m_py_oseq_callbacks,  m_py_rawio_callbacks,
};

}  // namespace

void*** get_all_py_wrapper_callbacks() noexcept { return m_all_py_wrapper_callbacks; }

// The header's extern declaration gives this const object external linkage; without it the name
// would be private to this file. The null is the place of the generic table.
const ModuleCallbackTables m_py_wrapper_callback_tables = {&get_all_py_wrapper_callbacks, nullptr};

}  // namespace tovrin
