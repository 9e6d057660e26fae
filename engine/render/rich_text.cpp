// SPDX-License-Identifier: MIT
#include "engine/render/rich_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Brindlecove::Render {

// Turns tagged markup into runs of UTF-32 text with colour, fixed-advance and link attributes, and
// converts between UTF-8 and UTF-32. ParseRichText gathers literal bytes in one buffer and keeps
// the open tags on a stack. Whenever that stack is about to change, the buffer is decoded and
// stored as a run with the attributes in force until then. A tag whose value is rejected falls
// back to plain characters.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) { cp = lead; }
    else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; }
    else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; }
    else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; }
    else { out.push_back(U'\uFFFD'); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // The bounds test comes first, so a sequence cut off by the end of the text is rejected
      // without reading past it.
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // A code point must use its shortest form: C0 80 decodes to 0 with one extra byte, which is
    // below 0x80, so it is refused.
    const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      // Skips the lead byte alone, so the bytes after it get their own chance: E2 41 gives U+FFFD
      // and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Splits the value into 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string RichText::PlainText() const {
  std::u32string all;
  for (const auto& run : runs) all += run.text;
  return EncodeUtf8(all);
}

namespace {

enum class TagKind { Color, MonoSpace, Link };

struct OpenTag {
  TagKind kind;
  std::optional<Color> color;
  std::optional<MonoSpace> monoSpace;
  int link = -1;
};

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// "1.5em" keeps inEm true, while "24px" and plain "24" both mean 24 pixels. A bare "em" is too
// short to be stripped and then fails as a number.
std::optional<MonoSpace> ParseMonoSpace(std::string_view v) {
  MonoSpace m;
  if (v.size() > 2 && v.substr(v.size() - 2) == "em") {
    v.remove_suffix(2);
  } else {
    if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
    m.inEm = false;
  }
  const auto* end = v.data() + v.size();
  // The number must use up all that is left, so "2x" fails with ptr short of end. The negated
  // comparison below also rejects NaN.
  auto [ptr, ec] = std::from_chars(v.data(), end, m.value);
  // 10 em is already wider than any layout the game uses; larger is a typo.
  if (ec != std::errc{} || ptr != end || !(m.value > 0.0f) || m.value > (m.inEm ? 10.0f : 1000.0f)) return std::nullopt;
  return m;
}

bool ValidLinkId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
  });
}

}  // namespace

RichText ParseRichText(std::string_view markup) {
  RichText result;
  std::vector<OpenTag> stack;
  std::string pending;  // UTF-8 of the current run

  // Walks from the outermost tag to the innermost, so the inner of two tags of one kind wins while
  // different kinds combine.
  auto current = [&] {
    TextRun run;
    for (const auto& tag : stack) {
      if (tag.kind == TagKind::Color) run.color = tag.color;
      if (tag.kind == TagKind::MonoSpace) run.monoSpace = tag.monoSpace;
      if (tag.kind == TagKind::Link) run.link = tag.link;
    }
    return run;
  };
  // Must run before the stack changes, because it reads the run's attributes from it. Adjacent
  // tags with no text between them produce no empty run.
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun run = current();
    run.text = DecodeUtf8(pending);
    pending.clear();
    result.runs.push_back(std::move(run));
  };
  // Closes the innermost open tag of this kind even when it isn't on top: in
  // <mspace=1em><link=a></mspace> the link stays open.
  auto closeTag = [&](TagKind kind) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (it->kind == kind) {
        flush();
        // A reverse iterator's base() points one past its element, hence the step before
        // converting.
        stack.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  };

  std::size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] != '<') {
      pending.push_back(markup[i++]);
      continue;
    }
    const std::size_t close = markup.find('>', i);
    if (close == std::string_view::npos) {
      // With no '>' left, no later tag can be complete, so the rest is literal.
      pending.append(markup.substr(i));
      break;
    }
    const std::string_view body = markup.substr(i + 1, close - i - 1);
    bool handled = false;
    if (body == "/color") handled = closeTag(TagKind::Color);
    else if (body == "/mspace") handled = closeTag(TagKind::MonoSpace);
    else if (body == "/link") handled = closeTag(TagKind::Link);
    else if (const auto eq = body.find('='); eq != std::string_view::npos) {
      const std::string_view name = body.substr(0, eq);
      const std::string_view value = Unquote(body.substr(eq + 1));
      OpenTag tag{};
      if (name == "color") {
        tag.kind = TagKind::Color;
        tag.color = ParseColor(value);
        handled = tag.color.has_value();
      } else if (name == "mspace") {
        tag.kind = TagKind::MonoSpace;
        tag.monoSpace = ParseMonoSpace(value);
        handled = tag.monoSpace.has_value();
      } else if (name == "link" && ValidLinkId(value)) {
        tag.kind = TagKind::Link;
        // Repeated ids share an index: links a, b, a get 0, 1, 0.
        auto found = std::find(result.links.begin(), result.links.end(), value);
        if (found == result.links.end()) {
          result.links.emplace_back(value);
          found = std::prev(result.links.end());
        }
        tag.link = static_cast<int>(found - result.links.begin());
        handled = true;
      }
      if (handled) {
        flush();
        stack.push_back(tag);
      }
    }
    if (handled) {
      i = close + 1;
    } else {
      // Consumes just the '<', so a valid tag right after a stray one is still recognised.
      pending.push_back('<');
      ++i;
    }
  }
  // Text after the last tag is still pending here; tags never closed apply up to the end.
  flush();
  return result;
}

}  // namespace Brindlecove::Render
