// Text of any origin made safe for an XML document.
#ifndef TAVREL_TOOL_XML_TEXT_H
#define TAVREL_TOOL_XML_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tool {

// The text escaped for XML character data and attribute values, with every
// byte that is not well-formed UTF-8 and every control character replaced
// (line breaks and tabs by a space, the others by U+FFFD), cut to at most
// `longest` characters with an ellipsis.
std::string XmlText(std::string_view text, size_t longest = 200);

}  // namespace tool

#endif
