#include "LanguageManager.h"

#include "CPathConfig.h"
#include "CXmlContent.h"
#include "KXLog.h"

#include <QDomDocument>
#include <QFile>

LanguageManager *LanguageManager::GetInstance()
{
    static LanguageManager instance;
    return &instance;
}

// The name becomes part of a file path, so it may not leave the language folder.
bool LanguageManager::IsFileName(const QString &strLanguage)
{
    return !strLanguage.contains('/') && !strLanguage.contains('\\') && !strLanguage.contains("..");
}

void LanguageManager::UpdateLanguage(const QString &strLanguage)
{
    if (!IsFileName(strLanguage)) {
        KXLOG_TEXT(QString("[language] refused language name: %1").arg(strLanguage));
        return;
    }
    // Stored before the file is looked for, so a language without a table shows English text but
    // still reports its own name.
    m_strLanguage = strLanguage;
    m_strFilePath = CPathConfig::GetLanguagePath() + strLanguage + ".xml";
    if (!QFile::exists(m_strFilePath))
        m_strFilePath = CPathConfig::GetLanguagePath() + "English.xml";
    if (QFile::exists(m_strFilePath))
        InitLanguageText();
}

void LanguageManager::InitLanguageText()
{
    QFile file(m_strFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!CXmlContent::Parse(file.readAll(), document))
        return;

    // Cleared only after a successful parse; without it, keys absent from the new table would keep
    // the former language's text.
    m_mapTranslation.clear();
    const QDomElement context = document.documentElement().firstChildElement("context");
    for (QDomElement message = context.firstChildElement(); !message.isNull();
         message = message.nextSiblingElement()) {
        // When a source text occurs twice, the later translation wins.
        m_mapTranslation[message.firstChildElement("source").text()]
            = message.firstChildElement("translation").text();
    }
}

QString LanguageManager::GetValue(const QString &strKey) const
{
    const QString value = m_mapTranslation.value(strKey);
    // An entry with an empty translation counts as missing, so the key is shown.
    return value.isEmpty() ? strKey : value;
}

bool LanguageManager::IsRTL() const
{
    return m_strLanguage == "Arabic";
}

Qt::LayoutDirection LanguageManager::GetLayoutDirection() const
{
    return IsRTL() ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::Alignment LanguageManager::GetLabelAlignment() const
{
    return IsRTL() ? Qt::AlignRight : Qt::AlignLeft;
}

Qt::Alignment LanguageManager::GetLeadingAlignment() const
{
    return GetLabelAlignment() | Qt::AlignAbsolute;
}
