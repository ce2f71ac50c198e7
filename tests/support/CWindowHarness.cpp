#include "CWindowHarness.h"

#include "CHostBundle.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>
#include <QtTest>

#include <algorithm>

namespace {

const char *const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString EnvironmentValue(const char *name, const QString &fallback)
{
    // A variable that is set but blank counts as unset.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

bool CWindowHarness::s_hostStyled = false;

namespace {

// For each row of the widget's picture, the first and last column painted in anything but the
// background (the colour at its top-left corner); (-1, -1) for a row of background.
QVector<QPair<int, int>> RowInk(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QVector<QPair<int, int>> rows(image.height(), {-1, -1});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            rows[y].first = rows[y].first < 0 ? x : rows[y].first;
            rows[y].second = x;
        }
    }
    return rows;
}

} // namespace

// Outside any namespace, as the resource's initialiser is declared; the reference also keeps the
// linker from dropping the resource's object file from this static library.
static void InitHostResource()
{
    Q_INIT_RESOURCE(kxmember_host);
}

void CWindowHarness::PrepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool CWindowHarness::Init()
{
    CHostBundle::Init();
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    const int id = QFontDatabase::addApplicationFont(kFontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qWarning("window harness: the font %s is missing (package fonts-dejavu-core)", kFontFile);
        return false;
    }
    QFont font(families.first());
    font.setPixelSize(FontPixelSize);
    QApplication::setFont(font);
    const QString style = EnvironmentValue("KX_WINDOW_STYLE", QString());
    if (!style.isEmpty() && style != "host") {
        qWarning("window harness: KX_WINDOW_STYLE takes \"host\", not %s", qPrintable(style));
        return false;
    }
    return style.isEmpty() || ApplyHostStyleSheet();
}

QString CWindowHarness::HostStyleSheet()
{
    InitHostResource();
    QFile file(":/kxmember-host/kxmember-host.qss");
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("window harness: the example host's style sheet resource is missing");
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool CWindowHarness::ApplyHostStyleSheet()
{
    const QString sheet = HostStyleSheet();
    if (sheet.isEmpty())
        return false;
    qApp->setStyleSheet(sheet);
    s_hostStyled = true;
    return true;
}

void CWindowHarness::SetTestStyleSheet(const QString &sheet)
{
    if (!s_hostStyled)
        qApp->setStyleSheet(sheet);
}

bool CWindowHarness::IsHostStyled()
{
    return s_hostStyled;
}

void CWindowHarness::SetLanguage(const QString &language)
{
    LanguageManager::GetInstance()->UpdateLanguage(language);
}

QStringList CWindowHarness::Languages()
{
    QStringList languages;
    for (const QString &entry :
         EnvironmentValue("KX_WINDOW_LANGUAGES", "English,Arabic").split(',', Qt::SkipEmptyParts))
        languages << entry.trimmed();
    return languages;
}

void CWindowHarness::AddLanguageRows()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : Languages())
        QTest::newRow(qPrintable(language)) << language;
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
    const QString folder = EnvironmentValue("KX_SCREENSHOT_DIR", KX_SCREENSHOT_ROOT) + '/'
        + QCoreApplication::applicationName();
    // A grab under the host's sheet is kept apart from the unstyled one of the same state.
    const QString suffix = s_hostStyled ? ".styled.png" : ".png";
    const QString path
        = QString("%1/%2.%3%4")
              .arg(folder, state, LanguageManager::GetInstance()->GetLanguageName(), suffix);
    // As at the next paint: the layouts a change asked for are done first, all the way up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!QDir().mkpath(folder) || !widget->grab().save(path)) {
        qWarning("window harness: the screenshot %s was not written", qPrintable(path));
        return QString();
    }
    return path;
}

QRect CWindowHarness::InkRect(QWidget *widget)
{
    const QVector<QPair<int, int>> rows = RowInk(widget);
    QRect ink;
    for (int y = 0; y < rows.size(); ++y) {
        if (rows.at(y).second >= 0)
            ink |= QRect(QPoint(rows.at(y).first, y), QPoint(rows.at(y).second, y));
    }
    return ink;
}

bool CWindowHarness::LinesShareLeadingEdge(QLabel *label)
{
    const bool rtl = label->isRightToLeft();
    QVector<int> edges; // the leading end of each run of painted rows: a line of text
    bool inLine = false;
    for (const QPair<int, int> &row : RowInk(label)) {
        if (row.second < 0) {
            inLine = false;
            continue;
        }
        const int edge = rtl ? row.second : row.first;
        if (!inLine)
            edges << edge;
        else
            edges.last() = rtl ? qMax(edges.last(), edge) : qMin(edges.last(), edge);
        inLine = true;
    }
    return !edges.isEmpty()
        && *std::max_element(edges.cbegin(), edges.cend())
            - *std::min_element(edges.cbegin(), edges.cend())
        <= 1;
}

bool CWindowHarness::TextAtLeadingEdge(QLabel *label)
{
    const QRect ink = InkRect(label);
    const int leftGap = ink.left();
    const int rightGap = label->width() - 1 - ink.right();
    return !ink.isNull() && (label->isRightToLeft() ? rightGap <= leftGap : leftGap <= rightGap);
}

QStringList CWindowHarness::CutLabels(QWidget *root)
{
    QStringList cut;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const bool clipped = label->height() < label->heightForWidth(label->width())
            || label->visibleRegion() != QRegion(label->rect());
        if (label->isVisible() && label->wordWrap() && !label->text().isEmpty() && clipped)
            cut << label->objectName() + ": " + label->text();
    }
    return cut;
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
