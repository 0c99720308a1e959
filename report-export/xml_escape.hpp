#pragma once
// Text made safe for the element content of the card's SVG.
#include <string>
#include <string_view>

namespace ostrel {

// "&", "<" and ">" become "&amp;", "&lt;" and "&gt;" (quotes stay: escaped
// texts only go into element content). Every character XML 1.0 does not
// allow (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF) and every byte that is not part of well-formed UTF-8
// (lone surrogates included) becomes U+FFFD, so the renderer never refuses
// the document. Tab, line feed and carriage return are written as character
// references, which keeps the document on one line.
std::string xml_escape(std::string_view text);

}  // namespace ostrel
