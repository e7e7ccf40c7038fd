#include "store/connect_text.h"

#include <cctype>

#include "util/ascii.h"
#include "vandrel/error.h"
#include "vandrel/store.h"

namespace vandrel::store {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The end of a value starting at `i`: past its closing quote when quoted, else at the first
// character of `stops`.
std::size_t ValueEnd(std::string_view s, std::size_t i, std::string_view stops) {
  if (i < s.size() && s[i] == '\'') {
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\\') {
        ++i;
      } else if (s[i] == '\'') {
        return i + 1;
      }
    }
    return s.size();
  }
  while (i < s.size() && stops.find(s[i]) == std::string_view::npos) ++i;
  return i;
}

constexpr std::string_view kMask = "*****";

// The quoted value of `kv` that starts at `quote` in `connect`, libpq's way (a backslash
// escapes the next character); returns where the next pair begins.
std::size_t ReadQuotedValue(std::string_view connect, std::size_t quote, KeywordValue& kv) {
  std::size_t j = quote + 1;
  bool closed = false;
  for (; j < connect.size(); ++j) {
    if (connect[j] == '\\' && j + 1 < connect.size()) {
      kv.value += connect[++j];
    } else if (connect[j] == '\'') {
      closed = true;
      break;
    } else {
      kv.value += connect[j];
    }
  }
  if (!closed) {
    throw Error(kErrBadConnect,
                "The connect string's '" + kv.keyword + "' has a quote that is not closed.",
                kStoreSource);
  }
  const std::size_t after = j + 1;
  const std::size_t semi = connect.find(';', after);
  if (!ascii::TrimBlanks(
           connect.substr(after, semi == std::string_view::npos ? semi : semi - after))
           .empty()) {
    throw Error(kErrBadConnect,
                "The connect string's '" + kv.keyword + "' has text after its quoted value.",
                kStoreSource);
  }
  return semi == std::string_view::npos ? connect.size() : semi + 1;
}

}  // namespace

bool IsPostgresUri(std::string_view name) {
  return StartsWithNoCase(name, "postgresql://") || StartsWithNoCase(name, "postgres://");
}

std::vector<KeywordValue> ParseKeywordPairs(std::string_view connect) {
  std::vector<KeywordValue> pairs;
  std::size_t i = 0;
  while (i < connect.size()) {
    // One pair: up to the next ';' that is not inside a quoted value.
    const std::size_t start = i;
    const std::size_t eq = connect.find_first_of("=;", i);
    if (eq == std::string_view::npos || connect[eq] == ';') {
      const std::size_t end = eq == std::string_view::npos ? connect.size() : eq;
      const std::string_view lone = ascii::TrimBlanks(connect.substr(start, end - start));
      if (!lone.empty()) {
        throw Error(kErrBadConnect,
                    "The connect string's '" + std::string(lone) + "' is not keyword=value.",
                    kStoreSource);
      }
      i = end + 1;
      continue;
    }
    KeywordValue kv;
    for (char c : ascii::TrimBlanks(connect.substr(start, eq - start))) {
      kv.keyword += ascii::Lower(c);
    }
    std::size_t v = eq + 1;
    while (v < connect.size() && (connect[v] == ' ' || connect[v] == '\t')) ++v;
    if (v < connect.size() && connect[v] == '\'') {
      i = ReadQuotedValue(connect, v, kv);
    } else {
      const std::size_t semi = connect.find(';', v);
      const std::size_t end = semi == std::string_view::npos ? connect.size() : semi;
      kv.value = std::string(ascii::TrimBlanks(connect.substr(v, end - v)));
      i = end + 1;
    }
    if (kv.keyword.empty()) {
      throw Error(kErrBadConnect, "The connect string has a value without a keyword.",
                  kStoreSource);
    }
    pairs.push_back(std::move(kv));
  }
  return pairs;
}

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // password=VALUE, as a keyword pair or a URI parameter.
    if (StartsWithNoCase(text.substr(i), "password") &&
        (i == 0 ||
         !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      std::size_t j = i + 8;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      if (j < text.size() && text[j] == '=') {
        ++j;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        out.append(text.substr(i, j - i));
        out += kMask;
        i = ValueEnd(text, j, "; \t\r\n&#'\"");
        continue;
      }
    }
    // scheme://user:PASSWORD@host
    if (text.substr(i, 3) == "://") {
      const std::size_t from = i + 3;
      const std::size_t end = ValueEnd(text, from, "/?#@ \t\r\n'\"");
      if (end < text.size() && text[end] == '@') {
        const std::size_t colon = text.find(':', from);
        if (colon != std::string_view::npos && colon < end) {
          out.append(text.substr(i, colon + 1 - i));
          out += kMask;
          i = end;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace vandrel::store
