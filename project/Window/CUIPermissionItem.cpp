/*
 * Turns one benefit record into a card: a head row with the name, expiry and action button, a row
 * for each item, and a grey panel for added benefits and offers. The constructor builds it all
 * from its own copy of the record. Buttons are made hidden from tables, connected, and then the
 * one matching the service's button_type is shown. Purchases run through openBuyUrl to the member
 * manager, while cancel and upgrade leave the card as signals. The price menu runs a nested event
 * loop in which the card may be deleted, so the code after it must not touch the card unchecked.
 */
#include "CUIPermissionItem.h"

#include "CCustomMenuEx.h"
#include "CMemberManager.h"
#include "CWidgetSupport.h"
#include "KXMemberLogging.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Registered at load so that the name resolves before the first card exists (queued hub signals).
const int s_cancelInfoType = qRegisterMetaType<CUIPermissionItem::STCancelSubscribeInfo>(
    "CUIPermissionItem::STCancelSubscribeInfo");

// The keys under which the service's button_type selects a button.
enum ButtonKey : int
{
    // These numbers are compared directly with button_type from the record, so they cannot be
    // renumbered here alone.
    KeyCancel = 1,
    KeyAddMore = 3,
    KeyRenew = 4,
    KeyUpgrade = 5,
};

// One row of a button table. The text is the untranslated key, because the tables are constant
// data; MakeButtons translates it whenever a card is built. The name becomes the object name by
// which a style sheet can find the button.
struct STButtonSpec
{
    int key;
    const char *name;
    const char *text;
    int height;
    int minWidth;
};

// Table order is also the order in the layout, though it hardly shows, as no more than one button
// of a set is made visible.
const STButtonSpec kCardButtons[] = {
    {KeyRenew, "button_renew", KX_TR_NOOP("Renew"), 32, 168},
    {KeyAddMore, "button_add", KX_TR_NOOP("Add More"), 32, 168},
    {KeyCancel, "button_cancel", KX_TR_NOOP("Cancel Subscription"), 32, 168},
    {KeyUpgrade, "button_upgrate", KX_TR_NOOP("Upgrade"), 32, 168},
};

// The keys are the same as on the card, but Renew has another object name here and most buttons
// are smaller.
const STButtonSpec kChildButtons[] = {
    {KeyAddMore, "button_add", KX_TR_NOOP("Add More"), 24, 125},
    {KeyRenew, "button_buy", KX_TR_NOOP("Renew"), 24, 125},
    {KeyCancel, "button_cancel", KX_TR_NOOP("Cancel Subscription"), 24, 125},
    {KeyUpgrade, "button_upgrate", KX_TR_NOOP("Upgrade"), 32, 168},
};

// Style names and shown texts of the Expires states, by ENPermissionStatusType.
const char *const kStatusNames[] = {"InSubscription", "ExpiringSoon", "Expired", "Nostyle"};
// Both arrays are indexed by the enum value, so a new state needs an entry in each at the same
// position, and IsState must cover it.
const char *const kStatusTexts[]
    = {KX_TR_NOOP("In Subscription"), KX_TR_NOOP("Expiring soon"), KX_TR_NOOP("Expired"), ""};

// A benefit expiring within this many days, or already past, is "Expiring soon".
const int kExpiringSoonDays = 3;

// Between the price menu and its button's edge.
const int kMenuExtraWidth = 10;
// Half of the extra width, so the menu sticks out equally on both sides: under a button 168 wide
// it is 178 wide and starts 5 to the left.
const int kMenuShiftLeft = 5;

using member_control::CreatePlainTextLabel;
using member_text::Tr;

Qt::Alignment LabelAlignment()
{
    return LanguageManager::GetInstance()->GetLabelAlignment() | Qt::AlignVCenter;
}

// A service text on a button or menu entry shows as written, without a mnemonic.
QString PlainButtonText(QString text)
{
    // Qt reads a single ampersand as the mark of a shortcut letter: "A & B" has to become "A && B"
    // to be drawn as "A & B".
    return text.replace('&', "&&");
}

// The buttons, hidden, in the layout and filed under their keys.
template<size_t N>
QMap<int, QPushButton *> MakeButtons(QWidget *parent, QBoxLayout *layout,
                                     const STButtonSpec (&specs)[N])
{
    // The parent owns the buttons and the map only points to them. Hiding each one before it is
    // laid out means a button appears only if SetBtnState picks it.
    QMap<int, QPushButton *> buttons;
    for (const STButtonSpec &spec : specs) {
        auto *button = new QPushButton(Tr(spec.text), parent);
        button->setObjectName(spec.name);
        button->setFixedHeight(spec.height);
        button->setMinimumWidth(spec.minWidth);
        button->hide();
        layout->addWidget(button);
        buttons.insert(spec.key, button);
    }
    return buttons;
}

// The order of the tests decides: an unavailable benefit is Expired whatever its date, and a
// running subscription is never reported as expiring soon. Only then does the date count: three
// days ahead is still ExpiringSoon, four days ahead is Nostyle. A text that is not a valid date in
// this format also gives Nostyle.
CUIPermissionItem::ENPermissionStatusType ExpiresState(const STPermissionInfo &info)
{
    if (info.avalible_state != 1)
        return CUIPermissionItem::Expired;
    if (info.subscribe_state == 1)
        return CUIPermissionItem::InSubscription;
    const QDate date = QDate::fromString(info.expires, "yyyy-MM-dd");
    if (date.isValid() && QDate::currentDate().addDays(kExpiringSoonDays) >= date)
        return CUIPermissionItem::ExpiringSoon;
    return CUIPermissionItem::Nostyle;
}

// Guards the lookup in kStatusNames against a value outside the enum's range.
bool IsState(int value)
{
    return value >= CUIPermissionItem::InSubscription && value <= CUIPermissionItem::Nostyle;
}

// The "Available:" label and the quantity beside it, both hidden without a quantity text.
void AddAvailability(QWidget *parent, QHBoxLayout *row, const QString &text,
                     Qt::Alignment alignment, QList<QLabel *> &labels)
{
    // The quantity label is appended last, and callers rely on that when they mark labels.last()
    // as used up.
    QLabel *caption = CreatePlainTextLabel(parent, "label_avalibe", Tr("Available:"), alignment);
    QLabel *number = CreatePlainTextLabel(parent, "label_avalibe_num", text, alignment);
    caption->setVisible(!text.isEmpty());
    number->setVisible(!text.isEmpty());
    row->addWidget(caption);
    row->addWidget(number);
    labels << caption << number;
}

void EnableLabels(const QList<QLabel *> &labels, bool enabled)
{
    for (QLabel *label : labels)
        label->setEnabled(enabled);
}

// Runs the price menu under the button. The chosen option's index, or -1 when none was chosen
// or when the card or the menu went away meanwhile: a rebuild deletes the cards, and the menu
// with its card, while the menu runs.
int RunPriceMenu(CUIPermissionItem *card, QPushButton *button,
                 const QVector<STLicenseItem> &options)
{
    // exec() below runs its own event loop. Both guarded pointers turn null if their object is
    // deleted during it, which plain pointers would not show.
    const QPointer<CUIPermissionItem> guard(card);
    const QPointer<CCustomMenuEx> menu = new CCustomMenuEx(card);
    // Each entry carries its index in the options, so the result does not depend on the text, and
    // two options with the same name stay distinct.
    for (int i = 0; i < options.size(); ++i)
        menu->addAction(PlainButtonText(options.at(i).item_name))->setData(i);
    menu->setFixedWidth(button->width() + kMenuExtraWidth);
    const QPoint pos
        = button->mapToGlobal(QPoint(0, 0)) + QPoint(-kMenuShiftLeft, button->height());
    QAction *chosen = menu->exec(pos);
    // The guards are tested before the action is read, because the actions belong to the menu and
    // are deleted with it.
    const int index = guard && menu && chosen ? chosen->data().toInt() : -1;
    // If the card took the menu with it, the pointer is null here and deleting it does nothing.
    // Otherwise this frees the menu at once instead of letting menus gather on the card.
    delete menu.data();
    return index;
}

} // namespace

// The record is copied before InitView runs, since the whole construction reads m_info and the
// handlers copy their values from it.
CUIPermissionItem::CUIPermissionItem(const STPermissionInfo &info, const QString &email,
                                     QWidget *parent)
    : QFrame(parent)
    , m_info(info)
    , m_strEmail(email)
{
    InitView();
}

void CUIPermissionItem::InitView()
{
    setObjectName("widget_shadow");
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addLayout(CreateHeadRow());
    layout->addWidget(CreateLine(this));
    layout->addLayout(CreateItemBlock());
    // Without added benefits and offers there is no grey panel, and the card ends after its items.
    if (m_info.permission_add.isEmpty() && m_info.license_add.isEmpty())
        return;
    // When there are no items, the line under the head row already separates it from the panel,
    // and a second one would double it.
    if (!m_info.permission_item.isEmpty())
        layout->addWidget(CreateLine(this));
    // The panel's own margins lie inside its background, so this extra layout is what keeps the
    // grey area 20 away from the card's sides.
    auto *grayLayout = new QVBoxLayout;
    grayLayout->setContentsMargins(20, 0, 20, 0);
    grayLayout->addWidget(CreateGray());
    layout->addLayout(grayLayout);
}

QHBoxLayout *CUIPermissionItem::CreateHeadRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(0);

    auto *column = new QVBoxLayout;
    column->setSpacing(14);
    column->setContentsMargins(0, 0, 0, 0);
    // Only this one name is passed through translation; other names are shown as the record has
    // them.
    const QString title
        = m_info.name == QLatin1String("Activity Reward") ? Tr("Activity Reward") : m_info.name;
    QLabel *titleLabel = CreatePlainTextLabel(this, "label_title", title, LabelAlignment());
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    // A consumable benefit gets no expiry row.
    if (m_info.is_consumable == 0)
        column->addWidget(CreateExpiresFrame());
    // The stretch of 1 gives the text column the spare width and keeps the button at the trailing
    // edge.
    row->addLayout(column, 1);

    const QMap<int, QPushButton *> buttons = MakeButtons(this, row, kCardButtons);
    // A detail id of -1 stands for the benefit as a whole; openBuyUrl then leaves the detail out
    // of the request.
    ConnectBuy(buttons.value(KeyRenew), -1, m_info.buy_url);
    ConnectBuy(buttons.value(KeyAddMore), -1, m_info.buy_url);
    // The first number of the cancel data tells where the request came from: 1 for the card's own
    // benefit, 2 for an added one in CreateAddPms.
    ConnectCancel(buttons.value(KeyCancel), 1, m_info);
    connect(buttons.value(KeyUpgrade), &QPushButton::clicked, this,
            &CUIPermissionItem::SignalUpgradeBtnClicked);
    SetBtnState(buttons, m_info.button_type);
    return row;
}

QFrame *CUIPermissionItem::CreateExpiresFrame()
{
    auto *frame = new QFrame(this);
    frame->setObjectName("frame_expire");
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const ENPermissionStatusType state = ExpiresState(m_info);
    // The date is shown as the text in the record, even when ExpiresState cannot parse it.
    QLabel *date = CreatePlainTextLabel(frame, "label_date", m_info.expires, Qt::AlignCenter);
    QLabel *status
        = CreatePlainTextLabel(frame, "label_status", Tr(kStatusTexts[state]), Qt::AlignCenter);
    // Nostyle has an empty text, so the label is hidden, while the date is still styled with that
    // state.
    status->setVisible(state != Nostyle);
    setLisenceExpired(date, state);
    setLisenceExpired(status, state);

    row->addWidget(CreatePlainTextLabel(frame, "label_expires", Tr("Expires:"), Qt::AlignCenter));
    row->addWidget(date);
    row->addSpacing(40);
    row->addWidget(status);
    row->addStretch();
    return frame;
}

// Puts lines between the items but not around them: three items get two lines, and an empty list
// gives a block without rows.
QVBoxLayout *CUIPermissionItem::CreateItemBlock()
{
    auto *block = new QVBoxLayout;
    block->setContentsMargins(40, 10, 40, 10);
    block->setSpacing(10);
    for (int i = 0; i < m_info.permission_item.size(); ++i) {
        if (i > 0)
            block->addWidget(CreateLine(this));
        block->addLayout(CreatePmsItem(m_info.permission_item.at(i), this));
    }
    return block;
}

QHBoxLayout *CUIPermissionItem::CreatePmsItem(const STPermissionItem &item, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 5, 0, 5);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    QLabel *title
        = CreatePlainTextLabel(parent, "label_add_title", item.item_name, LabelAlignment());
    column->addWidget(title);
    auto *availability = new QHBoxLayout;
    availability->setSpacing(0);
    QList<QLabel *> labels {title};
    AddAvailability(parent, availability, item.avalibleAndTotal_text, Qt::AlignCenter, labels);
    availability->addStretch();
    column->addLayout(availability);
    row->addLayout(column);

    // An inactive benefit has its labels greyed and skips the used-up mark. For an active one the
    // quantity label is marked when the available number is exactly 0.
    const bool active = m_info.avalible_state == 1;
    EnableLabels(labels, active);
    if (active)
        setLisenceExpired(labels.last(), item.avalible_num == 0);

    row->addStretch();
    // The button opens a menu of the price options, so without options there is nothing for it to
    // offer.
    if (!item.item.isEmpty())
        row->addWidget(CreateAddMoreButton(item, parent));
    return row;
}

QPushButton *CUIPermissionItem::CreateAddMoreButton(const STPermissionItem &item, QWidget *parent)
{
    auto *button = new QPushButton(Tr("Add More"), parent);
    button->setObjectName("button_add_more");
    button->setFixedHeight(32);
    button->setMinimumWidth(168);
    setBtnRtl(button, LanguageManager::GetInstance()->IsRTL());
    // The lambda holds its own copies of the ids and the options. A result of -1, from a dismissed
    // menu or a deleted card, opens nothing; otherwise the item's id goes along as the detail id
    // with the chosen option's link.
    connect(button, &QPushButton::clicked, this,
            [this, button, permissionId = m_info.id, itemId = item.id, options = item.item]() {
                // Only copies are used once the menu has run: the card may be gone.
                const int index = RunPriceMenu(this, button, options);
                if (index >= 0)
                    openBuyUrl(permissionId, itemId, options.at(index).buy_url);
            });
    return button;
}

QWidget *CUIPermissionItem::CreateGray()
{
    auto *gray = new QWidget(this);
    gray->setObjectName("widget_gray");
    // Asks Qt to draw the style sheet background of this plain widget.
    gray->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(gray);
    layout->setSpacing(10);
    layout->setContentsMargins(20, 10, 20, 20);
    // The line follows each added benefit, the last one included, so it also separates them from
    // the offers below.
    for (const STPermissionInfo &child : m_info.permission_add) {
        layout->addLayout(CreateAddPms(child, gray));
        layout->addWidget(CreateLine(gray));
    }
    layout->addSpacing(10);
    for (const STLicenseInfo &offer : m_info.license_add)
        layout->addWidget(CreateAddSku(offer, gray));
    // Disabling the panel disables everything in it, buttons included, when the card's benefit is
    // not available. Enabling it does not revive labels that CreateAddPms disabled for an added
    // benefit of its own state.
    gray->setEnabled(m_info.avalible_state == 1);
    return gray;
}

// Builds the block of one added benefit: its name, the quantity of its first item and its action
// button. Further items of the child are not shown.
QVBoxLayout *CUIPermissionItem::CreateAddPms(const STPermissionInfo &child, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(5);
    QLabel *title = CreatePlainTextLabel(parent, "label_add_title", child.name, LabelAlignment());
    column->addWidget(title);

    // A child without items shows no quantity and is not marked as used up.
    const STPermissionItem first = child.permission_item.value(0);
    // value(0) returns a default item for an empty list, so its number says nothing; the separate
    // test for emptiness keeps such a child from counting as used up.
    const bool usedUp = !child.permission_item.isEmpty() && first.avalible_num == 0;
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QList<QLabel *> labels {title};
    AddAvailability(parent, row, first.avalibleAndTotal_text, Qt::AlignLeft | Qt::AlignVCenter,
                    labels);
    setLisenceExpired(labels.last(), usedUp);
    EnableLabels(labels, child.avalible_state == 1);
    row->addStretch();

    const QMap<int, QPushButton *> buttons = MakeButtons(parent, row, kChildButtons);
    // The child's id is passed as the detail id, while ConnectBuy adds the id of the card's
    // benefit as the main one.
    ConnectBuy(buttons.value(KeyAddMore), child.id, child.buy_url);
    ConnectBuy(buttons.value(KeyRenew), child.id, child.buy_url);
    ConnectCancel(buttons.value(KeyCancel), 2, child);
    connect(buttons.value(KeyUpgrade), &QPushButton::clicked, this,
            &CUIPermissionItem::SignalUpgradeBtnClicked);
    SetBtnState(buttons, child.button_type);
    column->addLayout(row);
    return column;
}

// Builds one offer: a single option shows its two prices, several show a radio button each. An
// offer without options leaves the row empty.
QWidget *CUIPermissionItem::CreateAddSku(const STLicenseInfo &offer, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName("widget_white");
    widget->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *column = new QVBoxLayout;
    column->addWidget(
        CreatePlainTextLabel(widget, "label_add_title", offer.license_name, LabelAlignment()));
    auto *options = new QHBoxLayout;
    // The group is a child of the widget, as the buy button is, so it lives as long as the button
    // whose handler reads it.
    auto *group = new QButtonGroup(widget);
    group->setExclusive(true);
    if (offer.item.size() == 1) {
        const STLicenseItem &option = offer.item.first();
        options->addWidget(
            CreatePlainTextLabel(widget, "label_real", option.real_price, Qt::AlignCenter));
        options->addWidget(
            CreatePlainTextLabel(widget, "label_virtual", option.virtual_price, Qt::AlignCenter));
    } else {
        options->setSpacing(30);
        for (int i = 0; i < offer.item.size(); ++i) {
            auto *radio = new QRadioButton(PlainButtonText(offer.item.at(i).item_name), widget);
            radio->setObjectName("radio_time");
            // The first option starts checked and the group is exclusive, so there is a choice
            // from the start. The id given to the group is the option's index.
            radio->setChecked(i == 0);
            group->addButton(radio, i);
            options->addWidget(radio);
        }
    }
    options->addStretch();
    column->addLayout(options);
    layout->addLayout(column);
    layout->addStretch();

    auto *buy = new QPushButton(widget);
    buy->setObjectName("button_buy_icon");
    buy->setFixedSize(32, 32);
    // The button shows no text of its own; the offer's button text only decides whether it is
    // visible.
    buy->setVisible(!offer.button_text.isEmpty());
    layout->addWidget(buy);
    connect(buy, &QPushButton::clicked, this,
            [group, permissionId = m_info.id, items = offer.item]() {
                // With one option the group is empty and checkedId() would be -1, so index 0 is
                // taken directly. With no options that 0 fails the range test below and nothing
                // opens; with two or more the checked id is the index.
                const int index = items.size() >= 2 ? group->checkedId() : 0;
                if (index >= 0 && index < items.size())
                    openBuyUrl(permissionId, -1, items.at(index).buy_url);
            });
    return widget;
}

QLabel *CUIPermissionItem::CreateLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName("label_line");
    line->setFixedHeight(1);
    return line;
}

// The main id is the card's own, for added benefits too; only detailId tells them apart. The
// values are captured by copy because the url reference may not outlive the call.
void CUIPermissionItem::ConnectBuy(QPushButton *button, int detailId, const QString &url)
{
    connect(button, &QPushButton::clicked, this, [permissionId = m_info.id, detailId, url]() {
        openBuyUrl(permissionId, detailId, url);
    });
}

// Unlike ConnectBuy, this sends the id of the benefit passed in, so an added benefit is cancelled
// under its own id. The data is put together once, when connecting, and the initialisers must stay
// in the order of the struct's fields.
void CUIPermissionItem::ConnectCancel(QPushButton *button, int type, const STPermissionInfo &info)
{
    const STCancelSubscribeInfo cancelInfo {type, info.id, info.pay_channel, info.is_unsubscribe,
                                            info.name};
    connect(button, &QPushButton::clicked, this,
            [this, cancelInfo]() { emit SignalCancel(cancelInfo); });
}

// A comparison passed as the second argument selects this overload; an enum state selects the one
// below. They set different properties, "expired" and "status".
void setLisenceExpired(QLabel *label, bool expired)
{
    CWidgetSupport::PolishStyle(label, {{"expired", expired}});
}

void setLisenceExpired(QLabel *label, CUIPermissionItem::ENPermissionStatusType status)
{
    // A value outside the enum falls back to Nostyle instead of reading past the array. Qt does
    // not re-evaluate style rules when a dynamic property changes, so the property is set before
    // the style is polished.
    label->setProperty("status",
                       kStatusNames[IsState(status) ? status : CUIPermissionItem::Nostyle]);
    CWidgetSupport::PolishStyle(label, {});
}

void setBtnRtl(QPushButton *button, bool rtl)
{
    CWidgetSupport::PolishStyle(button, {{"rtl", rtl}});
}

// Compact form, without line breaks or indentation, so the parameters travel as one short string.
QString JsonToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Sends the ids as JSON strings, not numbers: benefit 12 with detail 7 gives
// {"permissions_detail_id":"7","permissions_id":"12"}, and with detail -1 it gives
// {"permissions_id":"12"}. A detail id of 0 is left out as well.
void openBuyUrl(int permissionId, int detailId, const QString &url)
{
    QJsonObject object;
    object.insert("permissions_id", QString::number(permissionId));
    if (detailId > 0)
        object.insert("permissions_detail_id", QString::number(detailId));
    // The member window's host made the facade; without one there is no purchase to open.
    CMemberManager *manager = CMemberManager::Existing();
    if (!manager) {
        qCDebug(kxmember) << "no facade: purchase page of benefit" << permissionId << "not opened";
        return;
    }
    manager->OpenLicenseUrl(url, JsonToString(object));
}

// A key without a button, such as 2, yields null and leaves the whole set hidden. This only shows
// and never hides, so it relies on the hidden start from MakeButtons and fits one call per set.
void SetBtnState(const QMap<int, QPushButton *> &buttons, int key)
{
    if (QPushButton *button = buttons.value(key))
        button->show();
}
