#pragma once

#include <map>
#include <string>
#include <vector>

namespace richnull::testing {

// An element of a parsed XML document.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<XmlElement> children;
  std::string text;  // character data directly inside, entities resolved

  // Every element below this one (not itself) with the given name and class attribute;
  // an empty cls matches any.
  std::vector<const XmlElement*> find(const std::string& element, const std::string& cls = "") const;
};

// Parses a whole document strictly enough to tell well-formed XML from anything else:
// one root element, matching start and end tags, quoted attributes without repeats, no
// raw '<' or stray '&' in text or attribute values, only the five predefined and numeric
// character references, and nothing but white space, comments or processing instructions
// around the root. Throws std::runtime_error naming the offset of the first fault.
XmlElement parsexml(const std::string& document);

}  // namespace richnull::testing
