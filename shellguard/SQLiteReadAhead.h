#pragma once

namespace mulvo::SQLiteReadAhead {

// The name of a SQLite VFS, over the default one, that reads a database
// opened read-only 128 KB at a time and serves the pages after the one asked
// for from that buffer: a pass over a large history costs one system call per
// 32 pages instead of one per page. Registered at the first call.
//
// Always with read() (never a mapping, which faults when the file is cut
// short under it), and only while the file's locks stay as they were: any
// lock taken or dropped, on the file or its WAL index, empties the buffer,
// so it never outlives the read transaction whose pages it holds. The WAL and
// journals, and every file opened for writing, are the default VFS's own.
const char* name();

} // namespace mulvo::SQLiteReadAhead
