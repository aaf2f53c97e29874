#pragma once

namespace karamerio {

// Loads Qt's own Japanese texts (Debian's qt6-translations-l10n, qtbase_ja),
// so that Qt's file dialogs and message boxes speak the program's language
// whatever the user's locale. Returns false where they are not installed;
// Qt's dialogs then stay in English.
bool installQtTranslations();

} // namespace karamerio
