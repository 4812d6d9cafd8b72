// Qt's own texts (the buttons of message boxes, the file dialogs) in
// Turkish, as the rest of the window is.
#pragma once

class QCoreApplication;

namespace kroki::hostapp {

// Installs Qt's Turkish translation (qtbase_tr.qm of Debian's
// qt6-translations-l10n, in Qt's translations folder) into the
// application, whatever the system's locale: the window is Turkish
// throughout. False when the file is not there (Qt's texts stay English).
bool LoadQtTranslations(QCoreApplication& application);

}  // namespace kroki::hostapp
