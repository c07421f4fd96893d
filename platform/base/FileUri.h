#pragma once

// file:// URIs and the files they name, the names kept as the file system's bytes: a name that is not
// UTF-8 (an old archive's Latin-1, say) travels through a URI and back unchanged.

#include <optional>
#include <string>
#include <string_view>

// The local file Uri names: its path percent-decoded to bytes exactly, with no text conversion. None
// for another scheme, a host other than none or "localhost", a bad escape, or a path that is not
// absolute or holds a NUL byte. A query or fragment is no part of the name.
std::optional<std::string> LocalFileFromUri(std::string_view Uri);

// The file:// URI of an absolute FileName: every byte but "/" and the unreserved ones percent-escaped.
std::string FileUri(std::string_view FileName);
