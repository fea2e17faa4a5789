/*
 * Implements the ZML text rules: it finds a line's tag text, splits it into a name and attributes,
 * cuts out and trims plain values, and splits or joins comma text with quotes. Every function is
 * stateless and works on views of the caller's text. tokensOf does the tokenizing for both
 * firstToken and TagAttributes. quoted doubles each double quote, readQuotedItem turns a doubled
 * quote back into one, and splitCommaText and joinCommaTextQuoted rely on this pair.
 */
#include "container/ZmlMarkup.h"

#include <algorithm>

#include "platform/Numbers.h"

namespace drovelin::zml {

namespace {

// value() returns this when the attribute list is empty, and kAttributeMissing when the list has
// entries but not the one asked for.
constexpr std::string_view kNoAttributes = "0";
constexpr std::string_view kAttributeMissing = "-1";

bool isTokenSeparator(char c) {
  return c == ',' || c == '|' || c == ' ';
}

bool isControlOrBlank(char c) {
  // The unsigned cast keeps bytes above 127 from counting as control characters; every byte from 0
  // to 32, the blank among them, does count.
  return static_cast<unsigned char>(c) <= ' ';
}

// Tokens separated by runs of commas, bars and blanks; at most `maxTokens` of them.
std::vector<std::string_view> tokensOf(std::string_view text, std::size_t maxTokens) {
  // The tokens are views into `text`, which must outlive them. For example, "a,,b c" with
  // maxTokens 2 gives "a" and "b", and the rest is ignored.
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (tokens.size() < maxTokens) {
    while (pos < text.size() && isTokenSeparator(text[pos])) ++pos;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !isTokenSeparator(text[pos])) ++pos;
    tokens.push_back(text.substr(start, pos - start));
  }
  return tokens;
}

std::string_view withoutEnclosingQuotes(std::string_view value) {
  // Only one enclosing pair is removed, and a lone quote of size 1 stays as it is.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Reads a quoted item starting at text[pos] == '"'; leaves pos after the closing quote.
std::string readQuotedItem(std::string_view text, std::size_t& pos) {
  std::string item;
  ++pos;
  while (pos < text.size()) {
    if (text[pos] != '"') {
      item += text[pos++];
    } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
      item += '"';
      pos += 2;
    } else {
      // The closing quote is consumed. An unterminated item runs to the end of the text.
      ++pos;
      break;
    }
  }
  return item;
}

bool needsQuotes(std::string_view item) {
  // A bar is a token separator but does not force quoting; blanks, control bytes, quotes and
  // commas do.
  return std::any_of(item.begin(), item.end(),
                     [](char c) { return isControlOrBlank(c) || c == '"' || c == ','; });
}

std::string quoted(std::string_view item) {
  std::string result = "\"";
  for (char c : item) {
    if (c == '"') result += '"';
    result += c;
  }
  return result + '"';
}

}  // namespace

std::string tagTextOf(std::string_view line) {
  constexpr auto npos = std::string_view::npos;
  std::size_t lastOpen = npos;
  std::size_t firstClose = npos;
  // The loop stops once both a '<' and a '>' are found, so a later '<' cannot move lastOpen. For
  // "<a<b>c" this gives lastOpen 2 and firstClose 4, so the result is "b".
  for (std::size_t i = 0; i < line.size() && (lastOpen == npos || firstClose == npos); ++i) {
    if (line[i] == '<') {
      lastOpen = i;
    } else if (line[i] == '>') {
      firstClose = i;
    }
  }
  if (lastOpen == npos) return {};
  if (firstClose == npos) return std::string(line.substr(lastOpen + 1));
  // The case of a '>' before any '<': "x>y<z" gives an empty string.
  if (firstClose < lastOpen) return {};
  return std::string(line.substr(lastOpen + 1, firstClose - lastOpen - 1));
}

std::string firstToken(std::string_view text) {
  const auto tokens = tokensOf(text, 1);
  return tokens.empty() ? std::string() : std::string(tokens.front());
}

TagAttributes::TagAttributes(std::string_view tagText)
    : hasBlank_(tagText.find(' ') != std::string_view::npos) {
  if (!hasBlank_) {
    name_ = tagText;
    return;
  }
  // The limit is kMaxAttributes + 1 because the first token is the name; further tokens are
  // dropped.
  const auto tokens = tokensOf(tagText, kMaxAttributes + 1);
  if (tokens.empty()) return;
  name_ = tokens.front();
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    const std::string_view token = tokens[t];
    // The token splits at the first '=', so the value may itself contain '='. A token without '='
    // gets an empty value.
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) {
      attributes_.emplace_back(std::string(token), std::string());
    } else {
      attributes_.emplace_back(std::string(token.substr(0, equals)),
                               std::string(withoutEnclosingQuotes(token.substr(equals + 1))));
    }
  }
}

std::string TagAttributes::value(std::string_view attribute) const {
  // "name " has a blank but yields no attribute tokens, so hasAttributes() is true while value()
  // gives "0". With duplicate names, the first entry wins.
  if (attributes_.empty()) return std::string(kNoAttributes);
  for (const auto& [name, value] : attributes_) {
    if (name == attribute) return value;
  }
  return std::string(kAttributeMissing);
}

std::int32_t TagAttributes::intValue(std::string_view attribute) const {
  return platform::parseIntLenient(value(attribute));
}

std::string plainTagValue(std::string_view joinedLine) {
  const std::size_t open = joinedLine.find('>');
  if (open == std::string_view::npos) return {};
  std::string_view value = joinedLine.substr(open + 1);
  // For ` "hi" </remark>` the cut leaves ` "hi" `, and the trims turn it into hi. Blanks inside
  // the quotes survive: `" hi "` becomes ` hi `.
  const std::size_t close = value.rfind("</");
  if (close != std::string_view::npos) value = value.substr(0, close);

  const auto trimBack = [&value](char c) {
    while (!value.empty() && value.back() == c) value.remove_suffix(1);
  };
  const auto trimFront = [&value](char c) {
    while (!value.empty() && value.front() == c) value.remove_prefix(1);
  };
  trimBack(' ');
  trimFront(' ');
  trimBack('"');
  trimFront('"');
  return std::string(value);
}

std::string plainValueChange(std::string_view value) {
  if (value.find('<') != std::string_view::npos) {
    return "it contains \"<\", which would be read back as \"[\"";
  }
  if (value.find('>') != std::string_view::npos) {
    return "it contains \">\", which would be read back as \"]\"";
  }
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return "it contains a line break, which would be lost on reading";
  }
  // The first reason found is returned. For each character the start is checked before the end,
  // and blanks before quotes, so a value ending `" ` reports the trailing blank.
  for (const char trimmed : {' ', '"'}) {
    const char* what = trimmed == ' ' ? "a blank" : "a double quote";
    if (value.starts_with(trimmed)) {
      return std::string("it begins with ") + what + ", which would be lost on reading";
    }
    if (value.ends_with(trimmed)) {
      return std::string("it ends with ") + what + ", which would be lost on reading";
    }
  }
  return {};
}

std::vector<std::string> splitCommaText(std::string_view text, std::size_t maxItems) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  while (pos < text.size() && items.size() < maxItems) {
    if (text[pos] == '"') {
      // Text after a closing quote and before a comma becomes a separate item, so "a"b,c gives a,
      // b and c.
      items.push_back(readQuotedItem(text, pos));
    } else {
      // find returns npos when no comma follows, and min turns that into the end of the text.
      const std::size_t end = std::min(text.find(',', pos), text.size());
      items.emplace_back(text.substr(pos, end - pos));
      pos = end;
    }
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      // A trailing comma adds an empty item only if the limit still has room. For example,
      // `a,"b,c",` gives a, b,c and "".
      if (pos == text.size() && items.size() < maxItems) items.emplace_back();
    }
  }
  return items;
}

std::string joinCommaTextQuoted(const std::vector<std::string>& items) {
  // Without this, a single empty item would produce an empty line, and splitCommaText reads an
  // empty text as having no items.
  if (items.size() == 1 && items.front().empty()) return "\"\"";
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) line += ',';
    line += needsQuotes(items[i]) ? quoted(items[i]) : items[i];
  }
  return line;
}

std::string_view trimControlAndBlanks(std::string_view text) {
  while (!text.empty() && isControlOrBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isControlOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace drovelin::zml
