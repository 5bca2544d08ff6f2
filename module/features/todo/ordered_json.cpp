#include "features/todo/ordered_json.h"

#include <cmath>

#include "models/json_read.h"

namespace halvo::todo {

namespace {

constexpr int kMaxDepth = 64;

class Reader {
public:
  explicit Reader(const QString& text) : s_(text) {}

  std::optional<OrderedJson> document() {
    OrderedJson v;
    if (!value(v, 0)) return std::nullopt;
    skipSpace();
    if (i_ != s_.size()) return std::nullopt;
    return v;
  }

private:
  void skipSpace() {
    while (i_ < s_.size()) {
      const QChar c = s_[i_];
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
      ++i_;
    }
  }
  bool literal(const char* word) {
    const QString w = QString::fromLatin1(word);
    if (s_.mid(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool value(OrderedJson& out, int depth) {
    if (depth > kMaxDepth) return false;
    skipSpace();
    if (i_ >= s_.size()) return false;
    const QChar c = s_[i_];
    if (c == u'{') return object(out, depth);
    if (c == u'[') return array(out, depth);
    if (c == u'"') {
      out.kind = OrderedJson::Kind::String;
      return string(out.string);
    }
    if (c == u't' || c == u'f') {
      out.kind = OrderedJson::Kind::Bool;
      out.boolean = c == u't';
      return literal(out.boolean ? "true" : "false");
    }
    if (c == u'n') {
      out.kind = OrderedJson::Kind::Null;
      return literal("null");
    }
    return number(out);
  }
  bool object(OrderedJson& out, int depth) {
    out.kind = OrderedJson::Kind::Object;
    ++i_;
    skipSpace();
    if (i_ < s_.size() && s_[i_] == u'}') {
      ++i_;
      return true;
    }
    while (true) {
      skipSpace();
      QString name;
      if (i_ >= s_.size() || s_[i_] != u'"' || !string(name)) return false;
      skipSpace();
      if (i_ >= s_.size() || s_[i_] != u':') return false;
      ++i_;
      OrderedJson v;
      if (!value(v, depth + 1)) return false;
      out.members.append({name, std::move(v)});
      skipSpace();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == u',') {
        ++i_;
        continue;
      }
      if (s_[i_] == u'}') {
        ++i_;
        return true;
      }
      return false;
    }
  }
  bool array(OrderedJson& out, int depth) {
    out.kind = OrderedJson::Kind::Array;
    ++i_;
    skipSpace();
    if (i_ < s_.size() && s_[i_] == u']') {
      ++i_;
      return true;
    }
    while (true) {
      OrderedJson v;
      if (!value(v, depth + 1)) return false;
      out.items.append(std::move(v));
      skipSpace();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == u',') {
        ++i_;
        continue;
      }
      if (s_[i_] == u']') {
        ++i_;
        return true;
      }
      return false;
    }
  }
  bool hex4(char16_t& out) {
    if (i_ + 4 > s_.size()) return false;
    bool ok = false;
    const uint v = s_.mid(i_, 4).toUInt(&ok, 16);
    if (!ok) return false;
    i_ += 4;
    out = char16_t(v);
    return true;
  }
  bool string(QString& out) {
    ++i_;  // opening quote
    while (i_ < s_.size()) {
      const QChar c = s_[i_++];
      if (c == u'"') return true;
      if (c.unicode() < 0x20) return false;
      if (c != u'\\') {
        out.append(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const QChar e = s_[i_++];
      switch (e.unicode()) {
        case u'"':
          out.append(u'"');
          break;
        case u'\\':
          out.append(u'\\');
          break;
        case u'/':
          out.append(u'/');
          break;
        case u'b':
          out.append(u'\b');
          break;
        case u'f':
          out.append(u'\f');
          break;
        case u'n':
          out.append(u'\n');
          break;
        case u'r':
          out.append(u'\r');
          break;
        case u't':
          out.append(u'\t');
          break;
        case u'u': {
          char16_t unit = 0;
          if (!hex4(unit)) return false;
          out.append(QChar(unit));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  bool number(OrderedJson& out) {
    const qsizetype start = i_;
    auto digits = [this] {
      const qsizetype from = i_;
      while (i_ < s_.size() && s_[i_].isDigit() && s_[i_].unicode() < 0x80) ++i_;
      return i_ - from;
    };
    if (i_ < s_.size() && s_[i_] == u'-') ++i_;
    const qsizetype intStart = i_;
    if (digits() == 0) return false;
    if (s_[intStart] == u'0' && i_ - intStart > 1) return false;
    if (i_ < s_.size() && s_[i_] == u'.') {
      ++i_;
      if (digits() == 0) return false;
    }
    if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == u'+' || s_[i_] == u'-')) ++i_;
      if (digits() == 0) return false;
    }
    out.kind = OrderedJson::Kind::Number;
    out.raw = s_.mid(start, i_ - start);
    bool ok = false;
    out.number = out.raw.toDouble(&ok);
    return ok && std::isfinite(out.number);
  }

  const QString& s_;
  qsizetype i_ = 0;
};

}  // namespace

const OrderedJson* OrderedJson::member(const QString& name) const {
  for (const auto& [key, v] : members)
    if (key == name) return &v;
  return nullptr;
}

QString OrderedJson::text() const {
  switch (kind) {
    case Kind::Null:
      return QString();
    case Kind::Bool:
      return boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::String:
      return string;
    case Kind::Number: {
      const bool plain = !raw.contains(u'.') && !raw.contains(u'e') && !raw.contains(u'E');
      if (plain) return raw;
      QString t = json::numberText(number);
      if (!t.contains(u'.') && !t.contains(u'e')) t += QStringLiteral(".0");
      return t;
    }
    case Kind::Array:
    case Kind::Object:
      return dump();
  }
  return QString();
}

QString OrderedJson::dump() const {
  switch (kind) {
    case Kind::Null:
      return QStringLiteral("null");
    case Kind::Bool:
      return text();
    case Kind::Number:
      return raw.isEmpty() ? json::numberText(number) : raw;
    case Kind::String:
      return jsonQuoted(string);
    case Kind::Array: {
      QString out = QStringLiteral("[");
      for (qsizetype k = 0; k < items.size(); ++k) {
        if (k) out += u',';
        out += items[k].dump();
      }
      return out + u']';
    }
    case Kind::Object: {
      QString out = QStringLiteral("{");
      for (qsizetype k = 0; k < members.size(); ++k) {
        if (k) out += u',';
        out += jsonQuoted(members[k].first) + u':' + members[k].second.dump();
      }
      return out + u'}';
    }
  }
  return QString();
}

OrderedJson OrderedJson::ofString(const QString& s) {
  OrderedJson v;
  v.kind = Kind::String;
  v.string = s;
  return v;
}

OrderedJson OrderedJson::ofInt(qint64 n) {
  OrderedJson v;
  v.kind = Kind::Number;
  v.number = double(n);
  v.raw = QString::number(n);
  return v;
}

OrderedJson OrderedJson::ofBool(bool b) {
  OrderedJson v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}

std::optional<OrderedJson> parseOrderedJson(const QString& text) { return Reader(text).document(); }

QString jsonQuoted(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += u'"';
  for (const QChar c : s) {
    switch (c.unicode()) {
      case u'"':
        out += QStringLiteral("\\\"");
        break;
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      case u'\b':
        out += QStringLiteral("\\b");
        break;
      case u'\f':
        out += QStringLiteral("\\f");
        break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += u'"';
  return out;
}

}  // namespace halvo::todo
