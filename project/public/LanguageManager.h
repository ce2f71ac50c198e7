#pragma once
// The translation table of the interface language and the language's name and direction.
// One process-wide object, used on the GUI thread; the host sets the language through the facade.

#include "kxmember_export.h"

#include <QMap>
#include <QString>
#include <Qt>

class KXMEMBER_EXPORT LanguageManager
{
public:
    static LanguageManager *GetInstance();

    // Loads "<name>.xml" from the language folder, or "English.xml" when there is none; a table
    // that cannot be read leaves the previous one in use.
    void UpdateLanguage(const QString &strLanguage);
    void InitLanguageText();

    // The translation, or the key itself when there is none.
    QString GetValue(const QString &strKey) const;

    // The name given to the last UpdateLanguage, as the service and web pages take it.
    const QString &GetLanguageName() const { return m_strLanguage; }

    bool IsRTL() const;
    Qt::LayoutDirection GetLayoutDirection() const;
    Qt::Alignment GetLabelAlignment() const;
    // The layout's leading edge as an absolute alignment. A relative one is flipped again by an
    // edit in a right-to-left layout (its Arabic placeholder goes left) and by a label whose text
    // runs left to right (an English line in Arabic goes left).
    Qt::Alignment GetLeadingAlignment() const;

    LanguageManager(const LanguageManager &) = delete;
    LanguageManager &operator=(const LanguageManager &) = delete;

private:
    LanguageManager() = default;

    static bool IsFileName(const QString &strLanguage);

    QMap<QString, QString> m_mapTranslation;
    QString m_strFilePath;
    QString m_strLanguage = "English";
};
