// A rebuild of a shown member window (own offers page) from 200 benefits and 20 offers, timed
// until the layout requests it posts are handled, against building, laying out and deleting a
// plain tree of as many labels and buttons in nested layouts beside it, without a style sheet;
// then the same rebuild with the example host's style sheet against one without it.

#include "BenchSampling.h"
#include "CBenchReport.h"
#include "CCacheMemberData.h"
#include "CHostBundle.h"
#include "CMemberHandler.h"
#include "CMemberSamples.h"
#include "CUIMemberInfo.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBenefits = 200;
constexpr int kOffers = 20;
constexpr int kRounds = 21;
constexpr int kWarmUp = 3;
constexpr double kRebuildLimitMs = 150;
constexpr double kRatioTarget = 2.0;
// Widgets per row of the plain tree, about a card's share.
constexpr int kRowWidgets = 6;

// The style sheet a host applies to the whole application, as the example host does.
QString HostStyleSheet()
{
    QFile file(KX_HOST_STYLE_SHEET);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void HandleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Rows of labels and buttons, each row a box layout of its own inside the column.
void BuildPlainTree(QWidget *host, int labels, int buttons)
{
    auto *tree = new QWidget(host);
    auto *column = new QVBoxLayout(tree);
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < labels + buttons; ++i) {
        if (i % kRowWidgets == 0) {
            row = new QHBoxLayout;
            column->addLayout(row);
        }
        if (i < labels)
            row->addWidget(new QLabel(QString("label %1").arg(i), tree));
        else
            row->addWidget(new QPushButton(QString("button %1").arg(i), tree));
    }
    host->layout()->addWidget(tree);
    tree->show();
    HandleLayouts();
    delete tree;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CHostBundle::Init();
    CWindowSizeManager::GetInstance()->Init();
    LanguageManager::GetInstance()->UpdateLanguage("English");

    // A visitor's record with cached offers: the window opens without a request.
    STMemberInfo member = CMemberSamples::MemberWithBenefits(kBenefits);
    member.token.clear();
    for (int id = 1; id <= kOffers; ++id)
        member.license.append(CMemberSamples::Offer(1000 + id, QString::number(id)));
    CCacheMemberData::GetInstance()->m_stMemberInfo = member;
    CMemberHandler::GetInstance();

    CUIMemberInfo window(nullptr, nullptr);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the member window was not exposed\n");
        return 1;
    }
    HandleLayouts();
    const int labels = window.findChildren<QLabel *>().size();
    const int buttons = window.findChildren<QPushButton *>().size();

    QWidget host;
    host.setLayout(new QVBoxLayout);
    host.resize(window.size());
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    const auto rebuildWindow = [&window] {
        return TimeMs([&window] {
            window.UpdateData();
            HandleLayouts();
        });
    };
    const auto buildPlainTree = [&host, labels, buttons] {
        return TimeMs([&host, labels, buttons] { BuildPlainTree(&host, labels, buttons); });
    };
    const STSideBySide samples = SampleSideBySide(kRounds, kWarmUp, rebuildWindow, buildPlainTree);

    const QString styleSheet = HostStyleSheet();
    if (styleSheet.isEmpty()) {
        std::fprintf(stderr, "the host's style sheet %s was not read\n", KX_HOST_STYLE_SHEET);
        return 1;
    }
    // Set once, as a host does before its windows exist; the window is re-polished untimed.
    qApp->setStyleSheet(styleSheet);
    HandleLayouts();
    const STSideBySide styled = SampleSideBySide(kRounds, kWarmUp, rebuildWindow, buildPlainTree);

    CBenchReport report("Member window rebuild",
                        {QString("%1 benefits, %2 offers, own offers page, offscreen; %3 labels "
                                 "and %4 buttons in the rebuilt window")
                             .arg(kBenefits)
                             .arg(kOffers)
                             .arg(labels)
                             .arg(buttons)});
    const double rebuild = Median(samples.subject);
    report.Series("rebuild (UpdateData) until the layouts are handled, no style sheet",
                  samples.subject);
    report.Series("plain QWidget tree of as many labels and buttons, built and deleted",
                  samples.reference);
    report.Below("rebuild", rebuild, "ms", kRebuildLimitMs);
    report.RatioAtMost("rebuild / plain tree", rebuild / Median(samples.reference), kRatioTarget);

    const double styledRebuild = Median(styled.subject);
    report.Series("rebuild with the host's style sheet (examples/kxmember-host)", styled.subject);
    report.Series("plain tree under the same application style sheet", styled.reference);
    report.Below("rebuild with the host's style sheet", styledRebuild, "ms", kRebuildLimitMs);
    report.RatioAtMost("rebuild / plain tree, both under the host's style sheet",
                       styledRebuild / Median(styled.reference), kRatioTarget);
    report.Untargeted("rebuild with / without the host's style sheet", styledRebuild / rebuild,
                      "x");
    return 0;
}
