/*
 * Builds the window as one column of title strip, message line, spacer and page stack, and leaves
 * the pages for a derived dialog to add. Texts arrive later than the widgets: the first resize
 * calls the derived UpdateText. The last account makes a round trip through a small JSON object,
 * written by RecordLastLoginUserInfo and read back by GetLastLoginUserInfo under the same key and
 * path.
 */
#include "CBaseLoginAndReg.h"

#include "CMemberHandler.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "LanguageManager.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char *const kLastUserKey = "lastLoginUser";
constexpr int kTitleMinHeight = 40;
constexpr int kGuideButtonSize = 20;
constexpr int kGuideButtonPosition = 2;
constexpr int kSpacerHeight = 20;

} // namespace

CBaseLoginAndReg::CBaseLoginAndReg(QWidget *parent)
    : CStyleDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_pTitle = new CWidgetTitle(this);
    m_pTitle->setMinimumHeight(kTitleMinHeight);
    m_pTitle->ShowCloseButton();
    m_pGuideBtn = new QPushButton(m_pTitle);
    m_pGuideBtn->setObjectName("guide_btn");
    m_pGuideBtn->setFixedSize(kGuideButtonSize, kGuideButtonSize);
    m_pGuideBtn->setFocusPolicy(Qt::NoFocus);
    m_pGuideBtn->setCursor(Qt::PointingHandCursor);
    CWidgetSupport::PolishStyle(m_pGuideBtn, {{"rtl", LanguageManager::GetInstance()->IsRTL()}});
    // The index counts items already in the strip's own row, so a change to that row moves the
    // button. With another layout type the button stays a child of the strip but is not placed.
    if (auto *titleLayout = qobject_cast<QHBoxLayout *>(m_pTitle->layout()))
        titleLayout->insertWidget(kGuideButtonPosition, m_pGuideBtn);

    m_pMessageLabel = new QLabel(this);
    m_pMessageLabel->setObjectName("label_message");
    m_pMessageLabel->setWordWrap(true);
    CWidgetSupport::PolishStyle(m_pMessageLabel, {{"success", false}});
    m_pSpacerLabel = new QLabel(this);
    m_pSpacerLabel->setFixedHeight(kSpacerHeight);
    m_pStackedWidget = new QStackedWidget(this);

    layout->addWidget(m_pTitle);
    layout->addWidget(m_pMessageLabel);
    layout->addWidget(m_pSpacerLabel);
    layout->addWidget(m_pStackedWidget);

    connect(m_pGuideBtn, &QPushButton::clicked, this, [] {
        CUrlOpener::Open(QUrl(CMemberHandler::GetInstance()->GetUrl(PageUserGuide, QString())));
    });
    m_pTitle->setEnabledMouseDrag(this, true);
    setAttribute(Qt::WA_DeleteOnClose);
}

CBaseLoginAndReg::~CBaseLoginAndReg()
{
    // The title is a child widget, deleted only later by the QWidget destructor, so the pointer is
    // still valid here.
    m_pTitle->setEnabledMouseDrag(this, false);
}

void CBaseLoginAndReg::HideCloseBtn()
{
    m_pTitle->HideCloseButton();
}

QString CBaseLoginAndReg::GetLastLoginUserInfo() const
{
    QByteArray payload;
    if (!CPublicFunction::GetLastLoginUserInfo(CPathConfig::GetLastLoginEmailInfo(), payload))
        return QString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // Valid JSON is not enough: an array such as ["a"] parses without error but is no object. A
    // missing or non-text value also ends as an empty string, through toString().
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    return document.object().value(kLastUserKey).toString();
}

void CBaseLoginAndReg::RecordLastLoginUserInfo(const QString &account) const
{
    const QJsonObject object {{kLastUserKey, account}};
    CPublicFunction::RecordLastLoginUserInfo(CPathConfig::GetLastLoginEmailInfo(),
                                             QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void CBaseLoginAndReg::resizeEvent(QResizeEvent *event)
{
    // Despite its name, the property is true once the texts are set. UpdateText is pure virtual
    // here, so the constructor could not call it; by the first resize the derived object is
    // complete.
    if (!property("needUpdate").toBool()) {
        UpdateText();
        setProperty("needUpdate", true);
    }
    CStyleDialog::resizeEvent(event);
}
