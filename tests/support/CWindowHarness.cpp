/*
 * Fixes what would otherwise differ between machines in a window test: platform plugin, style,
 * font and language. Qt reads the platform when the application object is made, so
 * PrepareEnvironment comes before it and Init after it. The remaining helpers show, grab and click
 * widgets built once the language is loaded.
 */
#include "CWindowHarness.h"

#include "CHostBundle.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>
#include <QtTest>

namespace {

const char *const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString EnvironmentValue(const char *name, const QString &fallback)
{
    // A variable that is set but blank counts as unset.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

void CWindowHarness::PrepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool CWindowHarness::Init()
{
    CHostBundle::Init();
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    const int id = QFontDatabase::addApplicationFont(kFontFile);
    // A failed load gives the id -1, for which the family list is empty; both are checked together
    // below.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qWarning("window harness: the font %s is missing (package fonts-dejavu-core)", kFontFile);
        return false;
    }
    QFont font(families.first());
    font.setPixelSize(FontPixelSize);
    QApplication::setFont(font);
    return true;
}

void CWindowHarness::SetLanguage(const QString &language)
{
    LanguageManager::GetInstance()->UpdateLanguage(language);
}

void CWindowHarness::AddLanguageRows()
{
    QTest::addColumn<QString>("language");
    const QStringList languages
        = EnvironmentValue("KX_WINDOW_LANGUAGES", "English,Arabic").split(',', Qt::SkipEmptyParts);
    // "English, Arabic" gives the rows "English" and "Arabic", without the blank.
    for (const QString &entry : languages) {
        const QString language = entry.trimmed();
        QTest::newRow(qPrintable(language)) << language;
    }
}

void CWindowHarness::SetRowLanguage()
{
    QFETCH_GLOBAL(QString, language);
    SetLanguage(language);
}

bool CWindowHarness::ShowAndWait(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window);
}

QString CWindowHarness::Grab(QWidget *widget, const QString &state)
{
    // The application name defaults to the executable's, so each test program gets its own folder.
    const QString folder = EnvironmentValue("KX_SCREENSHOT_DIR", KX_SCREENSHOT_ROOT) + '/'
        + QCoreApplication::applicationName();
    const QString path = QString("%1/%2.%3.png")
                             .arg(folder, state, LanguageManager::GetInstance()->GetLanguageName());
    if (!QDir().mkpath(folder) || !widget->grab().save(path)) {
        qWarning("window harness: the screenshot %s was not written", qPrintable(path));
        return QString();
    }
    return path;
}

bool CWindowHarness::ClickAnyLink(QLabel *label)
{
    // A click may delete the label; the guard then turns null and is tested before each further
    // use of it.
    const QPointer<QLabel> guard(label);
    QSignalSpy activated(label, &QLabel::linkActivated);
    // Clicks a grid of points 3 pixels apart: a label 20 pixels high is tried at 2, 5, 8, 11, 14
    // and 17.
    for (int y = 2; guard && y < label->height() && activated.isEmpty(); y += 3) {
        for (int x = 2; guard && x < label->width() && activated.isEmpty(); x += 3)
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }
    return !activated.isEmpty();
}
