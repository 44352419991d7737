/*
 * Parses a subset of XML into an XmlElement tree for tests to inspect. A recursive descent parser
 * walks the text with a single offset, skipping an opening declaration, comments and processing
 * instructions. It gathers element names, attributes and character data, decoding the five named
 * entities. Any failure throws runtime_error with the offset reached. find searches the tree depth
 * first for descendants by element name and, when asked, by class attribute.
 */
#include "support/xml_tree.h"

#include <cctype>
#include <stdexcept>

namespace richnull::testing {

namespace {

class XmlParser {
 public:
  explicit XmlParser(const std::string& text) : text_(text) {}

  XmlElement document() {
    // A declaration is only recognised at the very start of the text.
    if (text_.compare(0, 5, "<?xml") == 0) skippast("?>");
    skipmisc();
    if (!peek('<')) fail("expected the root element");
    XmlElement root = element();
    skipmisc();
    // Only white space, comments and processing instructions may follow the root element.
    if (at_ != text_.size()) fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("not well-formed XML at offset " + std::to_string(at_) + ": " + what);
  }
  bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool starts(const char* s) const { return text_.compare(at_, std::char_traits<char>::length(s), s) == 0; }
  void expect(char c) {
    if (!peek(c)) fail(std::string("expected '") + c + "'");
    ++at_;
  }
  void skip_space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) ++at_;
  }
  void skippast(const char* end) {
    const std::size_t found = text_.find(end, at_);
    if (found == std::string::npos) fail(std::string("missing ") + end);
    at_ = found + std::char_traits<char>::length(end);
  }
  void skipmisc() {
    for (;;) {
      skip_space();
      if (starts("<!--")) {
        skippast("-->");
      } else if (starts("<?")) {
        skippast("?>");
      } else {
        return;
      }
    }
  }
  static bool namechar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
  }
  std::string name() {
    const std::size_t start = at_;
    // A name must start with a letter or underscore; later characters may also be digits, '-', '.'
    // or ':'.
    if (at_ >= text_.size() || !(std::isalpha(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '_')) {
      fail("expected a name");
    }
    while (at_ < text_.size() && namechar(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  // Character data up to the next '<' (or the quote that closes an attribute value).
  std::string chars(char stop) {
    // With stop '<' the loop ends at the next tag, so the raw '<' check only fires inside
    // attribute values.
    std::string out;
    while (at_ < text_.size() && text_[at_] != stop) {
      const char c = text_[at_];
      if (c == '<') fail("raw '<'");
      if (c != '&') {
        out += c;
        ++at_;
        continue;
      }
      // Each reference spans from '&' to the next ';'; "&#65;" becomes '?', while a hexadecimal
      // form such as "&#x41;" is rejected as unknown.
      const std::size_t semicolon = text_.find(';', at_);
      if (semicolon == std::string::npos) fail("unterminated reference");
      const std::string ref = text_.substr(at_ + 1, semicolon - at_ - 1);
      if (ref == "amp")
        out += '&';
      else if (ref == "lt")
        out += '<';
      else if (ref == "gt")
        out += '>';
      else if (ref == "quot")
        out += '"';
      else if (ref == "apos")
        out += '\'';
      else if (ref.size() > 1 && ref[0] == '#' && ref.find_first_not_of("0123456789", 1) == std::string::npos)
        out += '?';  // a numeric reference: its character does not matter here
      else
        fail("unknown reference &" + ref + ";");
      at_ = semicolon + 1;
    }
    return out;
  }
  XmlElement element() {
    expect('<');
    XmlElement element;
    element.name = name();
    for (;;) {
      // The offset before the white space is kept so that an attribute glued to the name or to the
      // previous value, as in <a b="1"c="2">, is rejected.
      const std::size_t before = at_;
      skip_space();
      if (peek('/')) {
        ++at_;
        expect('>');
        return element;
      }
      if (peek('>')) {
        ++at_;
        break;
      }
      if (at_ == before) fail("expected white space before an attribute");
      const std::string attribute = name();
      skip_space();
      expect('=');
      skip_space();
      if (!peek('"') && !peek('\'')) fail("attribute value without quotes");
      const char quote = text_[at_++];
      std::string value = chars(quote);
      expect(quote);
      // emplace leaves an existing key in place, and its false result marks a repeated attribute.
      if (!element.attributes.emplace(attribute, value).second) fail("attribute " + attribute + " twice");
    }
    for (;;) {
      // Text holds only this element's own character data, joined across its children;
      // <a>x<b>z</b>y</a> gives a the text "xy" and b the text "z".
      element.text += chars('<');
      if (at_ >= text_.size()) fail("element " + element.name + " not closed");
      if (starts("</")) {
        at_ += 2;
        if (name() != element.name) fail("end tag does not match " + element.name);
        skip_space();
        expect('>');
        return element;
      }
      if (starts("<!--")) {
        skippast("-->");
      } else {
        element.children.push_back(this->element());
      }
    }
  }

  // The parser holds a reference to the text, so it must not outlive the string it was given;
  // parsexml uses it within one expression.
  const std::string& text_;
  std::size_t at_ = 0;
};

void collect(const XmlElement& from, const std::string& element, const std::string& cls,
             std::vector<const XmlElement*>& found) {
  for (const XmlElement& child : from.children) {
    const auto c = child.attributes.find("class");
    // An empty cls matches every element of that name, including those without a class attribute.
    if (child.name == element && (cls.empty() || (c != child.attributes.end() && c->second == cls))) {
      found.push_back(&child);
    }
    // The search continues inside matched elements too, so nested matches are found, in document
    // order.
    collect(child, element, cls, found);
  }
}

}  // namespace

// The element itself is never in the result, since the search starts at its children.
std::vector<const XmlElement*> XmlElement::find(const std::string& element, const std::string& cls) const {
  std::vector<const XmlElement*> found;
  collect(*this, element, cls, found);
  return found;
}

XmlElement parsexml(const std::string& document) { return XmlParser(document).document(); }

}  // namespace richnull::testing
