#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountService.h"
#include "CBindFrame.h"
#include "CCacheMemberData.h"
#include "CInternalCancelSub.h"
#include "CInternalLoginAndReg.h"
#include "CSetPasswordFrame.h"
#include "CStyleDialog.h"
#include "CUICancelSub.h"
#include "CUILoginAndReg.h"
#include "CUIPermissionItem.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace SignInTestTools;

namespace {

const QString kEmail = "hana@kxmember.test";

// A window of the domestic dialog's width holding one of its later pages, as its page stack does,
// so the host's rules for the library's windows reach the page.
QWidget *PageWindow(QWidget *page)
{
    auto *window = new CStyleDialog;
    window->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    window->setFixedSize(340, 520);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->addWidget(page);
    return window;
}

CUIPermissionItem::STCancelSubscribeInfo Benefit()
{
    CUIPermissionItem::STCancelSubscribeInfo info;
    info.type = 1;
    info.id = 101;
    info.is_unsubscribe = 1;
    info.name = "Studio Pro";
    return info;
}

struct STForm
{
    const char *name;
    std::function<QWidget *()> make;
};

const QVector<STForm> &Forms()
{
    static const QVector<STForm> forms = {
        {"overseas sign-in", [] { return new CUILoginAndReg(QString(), true); }},
        {"domestic sign-in", [] { return new CInternalLoginAndReg(QString(), true); }},
        {"set password page", [] { return PageWindow(new CSetPasswordFrame(nullptr)); }},
        {"bind page", [] { return PageWindow(new CBindFrame(nullptr)); }},
        {"overseas code dialog", [] { return new CUICancelSub(Benefit(), kEmail, nullptr); }},
        {"domestic code dialog", [] { return new CInternalCancelSub(Benefit(), 3, nullptr); }},
    };
    return forms;
}

void Settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Brings the edit on screen: its page current in every page stack above it, and a field that
// waits for a click (the invite code) shown.
void Reveal(QWidget *edit, QWidget *root)
{
    for (QWidget *widget = edit; widget && widget != root; widget = widget->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
            stack->setCurrentWidget(widget);
        else if (widget->isHidden())
            widget->show();
    }
    Settle();
}

// The width a line edit gives its placeholder, worked out as its paint event does: the style's
// contents rectangle, less the text margins and the 2 px the edit keeps free on each side.
int PlaceholderRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

} // namespace

class TestHints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyFieldHintFitsItsField_data();
    void everyFieldHintFitsItsField();

private:
    std::unique_ptr<CAccountService> m_service;
};

void TestHints::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    SetProductIdentity("PC-1", "kxbrand");
    STMemberInfo member;
    member.email = kEmail;
    member.mobile = "13800138001";
    Cache().m_stMemberInfo = member;
    QVERIFY(!CWindowHarness::HostStyleSheet().isEmpty());
}

void TestHints::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestHints::everyFieldHintFitsItsField_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("hostSheet");
    for (const char *language : {"English", "Chinese", "Arabic"}) {
        QTest::addRow("%s", language) << QString(language) << false;
        QTest::addRow("%s, host sheet", language) << QString(language) << true;
    }
}

// Every placeholder of every dialog reads whole in each language, bare and under the host's
// sheet (whose padding narrows the fields): a hint cut off with "…" hides what it asks for.
void TestHints::everyFieldHintFitsItsField()
{
    QFETCH(QString, language);
    QFETCH(bool, hostSheet);
    CWindowHarness::SetLanguage(language);
    qApp->setStyleSheet(hostSheet ? CWindowHarness::HostStyleSheet() : QString());

    QStringList cut;
    for (const STForm &form : Forms()) {
        const QPointer<QWidget> window = form.make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(CWindowHarness::ShowAndWait(window));
        int measured = 0;
        for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
            const QString hint = edit->placeholderText();
            if (hint.isEmpty())
                continue;
            Reveal(edit, window);
            ++measured;
            const int room = PlaceholderRoom(edit);
            const int advance = edit->fontMetrics().horizontalAdvance(hint);
            if (edit->fontMetrics().elidedText(hint, Qt::ElideRight, room) != hint) {
                cut << QString("%1, %2: \"%3\" needs %4 px, has %5")
                           .arg(form.name, edit->objectName(), hint)
                           .arg(advance)
                           .arg(room);
            }
        }
        QVERIFY2(measured > 0, form.name);
        CWindowHarness::Grab(window, QString(form.name) + (hostSheet ? ", host sheet" : ""));
        window->close();
        QTRY_VERIFY(!window);
    }
    QVERIFY2(cut.isEmpty(), qPrintable("\n" + cut.join('\n')));
}

KX_WINDOW_TEST_MAIN(TestHints)
#include "tst_hints.moc"
