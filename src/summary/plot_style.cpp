#include "summary/plot_style.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace richnull::summary {

namespace {

constexpr const char* replacement = "\xEF\xBF\xBD";  // U+FFFD

// A character of the text: the length of the well-formed UTF-8 sequence at text[offset] (0
// for a byte that begins none) and whether a name may show it: no control character,
// C0 or C1, and nothing XML 1.0 refuses (U+FFFE, U+FFFF).
struct Character {
  std::size_t length = 0;
  bool shown = false;
};

Character character_at(const std::string& text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) return {1, lead >= 0x20 && lead != 0x7f};
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fU;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fU;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return {};
  }
  if (offset + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(offset + i) & 0xc0U) != 0x80U) return {};
    code = (code << 6U) | (byte(offset + i) & 0x3fU);
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
  constexpr std::array<std::uint32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least.at(length) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
  return {length, code > 0x9f && code != 0xfffe && code != 0xffff};
}

}  // namespace

std::string svg_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const auto [length, shown] = character_at(text, offset);
    if (!shown) {
      // A byte that begins no character, or a control character: the picture must stay
      // well-formed XML, which its UTF-8 declaration promises.
      out += replacement;
      offset += length == 0 ? 1 : length;
      continue;
    }
    switch (text[offset]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.append(text, offset, length);
    }
    offset += length;
  }
  return out;
}

std::string column_label(const RichnessColumn& column) {
  return svg_text(column.label.empty() ? column.name : column.label);
}

std::string column_title(const RichnessColumn& column) {
  std::string title = column.label.empty() ? column.name : svg_text(column.label) + " (" + column.name + ")";
  if (!column.group.empty()) title += ", in " + svg_text(column.group);
  return title;
}

std::string row_label(const RichnessColumn& column) {
  std::string label = column_label(column);
  if (!column.group.empty()) label += " \xC2\xB7 " + svg_text(column.group);  // a middle dot
  return label;
}

}  // namespace richnull::summary
