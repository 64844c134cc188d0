// A small, forgiving reader of the markup subset and its writer.
#include "HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Graphemes.h"

namespace {

// Reads markup in one pass into plain text and runs of formats, and writes such text back as
// paragraphs. While parsing, a stack holds the format of each open tag; text gathers in pending
// and is counted into runs under the top format before that format can change. Text and runs must
// grow together, since run positions count the characters of the text. Malformed input is not an
// error: stray marks stay as text and unusable values leave the format alone.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Attribute value of name in a tag's inside text ("font color='#ff0000' size=20").
std::optional<std::string> attribute(const std::string& vTag, const std::string& vName) {
  // The search runs on a lower-case copy, so vName must be lower case, but values are cut from
  // vTag so that a font name keeps its capitals.
  std::string l = lower(vTag);
  std::size_t at = 0;
  while ((at = l.find(vName, at)) != std::string::npos) {
    // The name must follow white space and lead to "=": in "font data-size=3 size=20" the first
    // "size" is passed over and the second gives 20.
    bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(l[at - 1]));
    std::size_t p = at + vName.size();
    while (p < l.size() && l[p] == ' ') ++p;
    if (!startsWord || p >= l.size() || l[p] != '=') {
      at += vName.size();
      continue;
    }
    ++p;
    while (p < l.size() && l[p] == ' ') ++p;
    if (p < l.size() && (l[p] == '"' || l[p] == '\'')) {
      char q = l[p];
      std::size_t e = l.find(q, p + 1);
      if (e == std::string::npos) return std::nullopt;
      return vTag.substr(p + 1, e - p - 1);
    }
    std::size_t e = p;
    while (e < l.size() && !std::isspace(static_cast<unsigned char>(l[e]))) ++e;
    return vTag.substr(p, e - p);
  }
  return std::nullopt;
}

// Takes just "#" and six hex digits. For "#0000FF" c stays 0 over the zeros, then becomes 15 and
// 15 * 16 + 15 = 255.
std::optional<unsigned> colour(const std::string& v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  unsigned c = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    int d = std::isdigit(static_cast<unsigned char>(v[i])) ? v[i] - '0'
            : (std::tolower(v[i]) >= 'a' && std::tolower(v[i]) <= 'f')
                ? std::tolower(v[i]) - 'a' + 10
                : -1;
    if (d < 0) return std::nullopt;
    c = c * 16 + static_cast<unsigned>(d);
  }
  return c;
}

std::string decodeEntity(const std::string& vHtml, std::size_t& i) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"},    {"&gt;", ">"},   {"&amp;", "&"},
      {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  for (const auto& [name, text] : kEntities) {
    std::size_t len = std::char_traits<char>::length(name);
    if (vHtml.compare(i, len, name) == 0) {
      i += len;
      return text;
    }
  }
  // An unknown entity gives a plain "&" and moves one byte on, so that the rest of it follows as
  // text.
  ++i;
  return "&";
}

}  // namespace

HtmlText::Parsed HtmlText::parse(const std::string& vHtml, const TextFormat& vBase) {
  Parsed out;
  // The bottom entry is the base format; no closing tag removes it, so back() always has a value.
  std::vector<std::pair<std::string, TextFormat>> stack{{"", vBase}};
  std::string pending;  // text in the current format, not yet counted into runs
  auto flush = [&] {
    if (pending.empty()) return;
    // The runs count characters, not bytes: a two-byte letter adds 1 to them and 2 to the size of
    // the text.
    out.runs.append(Graphemes(pending).count(), stack.back().second);
    out.text += pending;
    pending.clear();
  };
  auto lineBreak = [&] {
    flush();
    out.text += '\n';
    out.runs.append(1, stack.back().second);
  };
  out.runs.reset(0, vBase);
  for (std::size_t i = 0; i < vHtml.size();) {
    char ch = vHtml[i];
    if (ch == '&') {
      pending += decodeEntity(vHtml, i);
      continue;
    }
    if (ch != '<') {
      pending += ch;
      ++i;
      continue;
    }
    std::size_t end = vHtml.find('>', i);
    if (end == std::string::npos) {
      // A "<" without a ">" begins no tag; the rest of the input is kept as text.
      pending += vHtml.substr(i);
      break;
    }
    std::string inside = vHtml.substr(i + 1, end - i - 1);
    i = end + 1;
    bool closing = !inside.empty() && inside[0] == '/';
    std::string body = closing ? inside.substr(1) : inside;
    // The name also ends at a slash, so that "<br/>" reads as br.
    std::size_t nameEnd = body.find_first_of(" \t\n/");
    std::string name = lower(body.substr(0, nameEnd));
    if (name == "br") {
      lineBreak();
      continue;
    }
    if (name != "font" && name != "b" && name != "i" && name != "u" && name != "p" &&
        name != "textformat")
      continue;
    flush();
    if (closing) {
      // Close the innermost open tag of that name, and what was opened inside it.
      for (std::size_t k = stack.size(); k-- > 1;) {
        if (stack[k].first == name) {
          stack.resize(k);
          break;
        }
      }
      // The paragraph is already off the stack here, so its break takes the surrounding format.
      if (name == "p") lineBreak();
      continue;
    }
    // Starting from the enclosing format makes nested tags add up: <i> inside <b> is both.
    TextFormat f = stack.back().second;
    if (name == "b") f.bold = true;
    if (name == "i") f.italic = true;
    if (name == "u") f.underline = true;
    if (name == "p") {
      if (auto a = attribute(inside, "align")) {
        std::string al = lower(*a);
        if (al == "left" || al == "center" || al == "right") f.align = al;
      }
    }
    if (name == "font") {
      if (auto a = attribute(inside, "face")) f.font = *a;
      if (auto a = attribute(inside, "color"))
        if (auto c = colour(*a)) f.color = *c;
      if (auto a = attribute(inside, "size")) {
        try {
          double v = std::stod(*a);
          // A sign makes the size relative to the enclosing one, or to 12 if none is set: "+2"
          // inside size 20 gives 22. Results outside 1 to 1000 are dropped.
          bool relative = !a->empty() && ((*a)[0] == '+' || (*a)[0] == '-');
          double size = relative ? f.size.value_or(12) + v : v;
          if (size >= 1 && size <= 1000) f.size = size;
        } catch (const std::exception&) {
          // A size that is no number leaves the size as it was.
        }
      }
    }
    if (name == "textformat") {
      if (auto a = attribute(inside, "leading")) {
        try {
          f.leading = std::stod(*a);
        } catch (const std::exception&) {
          // As above: an unreadable value changes nothing.
        }
      }
    }
    stack.emplace_back(name, f);
  }
  flush();
  // The break that ends the last paragraph ends the text, it does not open a new line.
  if (!out.text.empty() && out.text.back() == '\n') {
    // Text and runs both lose their last character, so that their lengths still agree.
    out.text.pop_back();
    out.runs.replace(out.runs.length() - 1, out.runs.length(), 0, stack.front().second);
  }
  return out;
}

std::string HtmlText::escape(const std::string& vText) {
  std::string out;
  // One pass over the input, so the "&" of an entity just written is not escaped again.
  for (char ch : vText) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string HtmlText::write(const std::string& vText, const TextRuns& vRuns) {
  Graphemes g(vText);
  std::string out;
  // A paragraph takes the alignment of its first character.
  auto openP = [&](int at) {
    TextFormat f = vRuns.get(at, std::min(at + 1, g.count()));
    out += "<p align=\"" + f.align.value_or("left") + "\">";
  };
  openP(0);
  for (const auto& r : vRuns.runs()) {
    int b = r.begin;
    while (b < r.end) {
      // Each run is cut at line breaks, which close the paragraph.
      int e = b;
      while (e < r.end && g.slice(vText, e, e + 1) != "\n") ++e;
      // With "ab\ncd" in one run, e stops at 2 and "ab" is written; a new paragraph opens at 3 and
      // the next round writes "cd". An empty line gets no <font>.
      if (e > b) {
        const TextFormat& f = r.format;
        char head[256];
        std::snprintf(head, sizeof head, "<font face=\"%s\" size=\"%g\" color=\"#%06X\">",
                      escape(f.font.value_or("")).c_str(), f.size.value_or(12),
                      f.color.value_or(0) & 0xFFFFFFu);
        out += head;
        if (f.bold.value_or(false)) out += "<b>";
        if (f.italic.value_or(false)) out += "<i>";
        if (f.underline.value_or(false)) out += "<u>";
        out += escape(g.slice(vText, b, e));
        if (f.underline.value_or(false)) out += "</u>";
        if (f.italic.value_or(false)) out += "</i>";
        if (f.bold.value_or(false)) out += "</b>";
        out += "</font>";
      }
      // Here e stands on a line break; stepping over it keeps the loop from finding the same break
      // again.
      if (e < r.end) {
        out += "</p>";
        openP(e + 1);
        ++e;
      }
      b = e;
    }
  }
  // Closes the paragraph opened last, so empty text still gives one empty paragraph.
  out += "</p>";
  return out;
}
