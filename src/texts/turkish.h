// The desktop window's Turkish for the messages of the shared core, which
// writes them in English for the command line: a Qt translator over the
// catalogue translations/kroki_tr.ts, built into the program.
#pragma once

#include <string>
#include <vector>

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>

namespace kroki::texts {

// Qt's translator over a catalogue in Qt Linguist's format (.ts), read
// from its text: tr() and QCoreApplication::translate find its messages by
// context and source as in a compiled catalogue, and Message() puts a
// whole message of the core, with the parts that vary, into Turkish.
class CatalogueTranslator final : public QTranslator {
 public:
  explicit CatalogueTranslator(QObject* parent = nullptr);

  // Reads the catalogue's messages; false when the text is not one.
  bool LoadCatalogue(const QByteArray& ts);

  QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return messages_.isEmpty(); }

  // english in Turkish: the first message of the context "core" whose
  // source matches it whole (each %N standing for any text), with the
  // texts in the places of %N put in the translation's %N (each looked up
  // in the context "activity" first); english as it is when none matches.
  QString Message(const QString& english) const;

 private:
  struct Pattern {
    QRegularExpression source;
    QString translation;
    std::vector<int> numbers;  // the N of each %N of the source, in order
  };
  QHash<QString, QHash<QString, QString>> messages_;  // context, source: translation
  std::vector<Pattern> patterns_;                     // the context "core"
};

// The catalogue built into the program, installed into the application
// on first use (a QCoreApplication must exist).
const CatalogueTranslator& Catalogue();

// A message of the core, as the window shows it.
QString Turkish(const std::string& english);

}  // namespace kroki::texts
