// Window texts written as UTF-8 in the source.
#pragma once

#include <QString>

namespace kroki::plugin {

// A window text from UTF-8 source text (the Turkish captions and messages).
inline QString U(const char* text) { return QString::fromUtf8(text); }

}  // namespace kroki::plugin
