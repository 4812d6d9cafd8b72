/*
 * Turns the core's English messages into Turkish from a catalogue built into the program.
 * LoadCatalogue fills two stores in one pass over the XML: a table of exact texts by context,
 * which translate() reads, and a list of patterns for the core context, which Message() tries in
 * order. Catalogue() creates, loads and installs the single translator on first use, and Turkish()
 * goes through it, so a caller needs no setup beyond an existing QCoreApplication.
 */
#include "texts/turkish.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include "texts/kroki_tr_ts.h"

namespace kroki::texts {
namespace {

constexpr const char* kCoreContext = "core";
constexpr const char* kActivityContext = "activity";

}  // namespace

CatalogueTranslator::CatalogueTranslator(QObject* parent) : QTranslator(parent) {}

bool CatalogueTranslator::LoadCatalogue(const QByteArray& ts) {
  QXmlStreamReader reader(ts);
  QString context;
  QString source;
  QString translation;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    const QStringView name = reader.name();
    if (name == u"name") {
      context = reader.readElementText();
    } else if (name == u"source") {
      source = reader.readElementText();
    } else if (name == u"translation") {
      translation = reader.readElementText();
      // A message without a translation is left out, so translate() returns a null string for it
      // and Qt falls back to the source text.
      if (source.isEmpty() || translation.isEmpty()) continue;
      messages_[context].insert(source, translation);
      if (context != QLatin1String(kCoreContext)) continue;
      // The source as a pattern: the fixed text as it is, each %N any text.
      static const QRegularExpression kNumber(QStringLiteral("%(\\d)"));
      Pattern pattern;
      QString expression = QStringLiteral("^");
      qsizetype at = 0;
      for (auto match = kNumber.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // "Layer %1 of %2" becomes "^Layer (.*) of (.*)$", apart from the escapes, with numbers
        // {1, 2}. Escaping keeps a full stop or bracket of the message from acting as a pattern.
        expression += QRegularExpression::escape(source.mid(at, found.capturedStart() - at)) + QStringLiteral("(.*)");
        pattern.numbers.push_back(found.captured(1).toInt());
        at = found.capturedEnd();
      }
      expression += QRegularExpression::escape(source.mid(at)) + QStringLiteral("$");
      pattern.source = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
      pattern.translation = translation;
      patterns_.push_back(std::move(pattern));
    }
  }
  // An error in the XML gives false, yet the messages read before it stay in the tables.
  return !reader.hasError() && !messages_.isEmpty();
}

QString CatalogueTranslator::translate(const char* context, const char* source, const char*, int) const {
  const auto in_context = messages_.constFind(QString::fromUtf8(context));
  if (in_context == messages_.constEnd()) return {};
  return in_context->value(QString::fromUtf8(source));
}

QString CatalogueTranslator::Message(const QString& english) const {
  const QHash<QString, QString> activities = messages_.value(QLatin1String(kActivityContext));
  for (const Pattern& pattern : patterns_) {
    const QRegularExpressionMatch match = pattern.source.match(english);
    if (!match.hasMatch()) continue;
    QString turkish = pattern.translation;
    // Filled from the highest number down, so that %1 does not take the
    // start of %10.
    std::vector<std::pair<int, QString>> parts;
    for (std::size_t i = 0; i < pattern.numbers.size(); ++i) {
      // Capture 0 is the whole match, so the text for numbers[i] is capture i + 1: with the source
      // "%2 in %1", capture 1 belongs to %2.
      const QString part = match.captured(static_cast<int>(i) + 1);
      parts.emplace_back(pattern.numbers[i], activities.value(part, part));
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [number, part] : parts) turkish.replace(QStringLiteral("%") + QString::number(number), part);
    return turkish;
  }
  return english;
}

const CatalogueTranslator& Catalogue() {
  static CatalogueTranslator* const catalogue = [] {
    auto* translator = new CatalogueTranslator(QCoreApplication::instance());
    // Loaded before it is installed, because isEmpty() tells Qt whether the translator has
    // messages.
    translator->LoadCatalogue(QByteArray(kKrokiTrTs));
    QCoreApplication::installTranslator(translator);
    return translator;
  }();
  return *catalogue;
}

QString Turkish(const std::string& english) { return Catalogue().Message(QString::fromStdString(english)); }

}  // namespace kroki::texts
