#include "CAccountSamples.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Numbers the parsers read from text travel as text; "exclude_data" "feature_id" is the one
// member read as a JSON number.
const char kBenefits[] = R"([
  {
    "id": "101", "permissions_name": "Studio Pro", "failure_time_text": "2031-01-31",
    "status": "1", "automatically_subscribe": "1", "button_type": "1",
    "button_text": "Cancel Subscription", "buy_url": "https://shop.kxmember.test/buy?sku=101",
    "pay_channel": "7", "is_unsubscribe": "1", "is_consumable": "0",
    "self_data": [
      {
        "permissions_name": "Cloud exports", "id": "1011", "surplus_num": "40", "total_num": "50",
        "surplus_num_text": "40", "total_num_text": "50", "unit": "times", "button_type": "3",
        "button_text": "Add More", "available_text": "40/50",
        "buy_list": [
          {"func_name": "50 exports", "buy_url": "https://shop.kxmember.test/buy?sku=1011-50"},
          {"func_name": "200 exports", "buy_url": "https://shop.kxmember.test/buy?sku=1011-200"}
        ]
      }
    ],
    "alone_data": [
      {
        "permissions_name": "Font pack", "id": "102", "failure_time_text": "2031-01-31",
        "status": "1", "automatically_subscribe": "1", "button_type": "1",
        "buy_url": "https://shop.kxmember.test/buy?sku=102", "button_text": "Cancel Subscription",
        "pay_channel": "7", "is_unsubscribe": "1", "surplus_num": "3", "total_num": "5",
        "surplus_num_text": "3", "total_num_text": "5", "unit": "fonts", "available_text": "3/5"
      }
    ],
    "exclude_data": [
      {
        "name": "Template library", "feature_id": 301, "button_text": "Buy",
        "buy_list": [
          {"func_name": "1 year", "actual_price_text": "$19.99", "virtual_price_text": "$29.99",
           "buy_url": "https://shop.kxmember.test/buy?sku=301", "average_price_text": "$1.67/mo",
           "average_day_price_text": "$0.05"}
        ]
      }
    ]
  },
  {
    "id": "103", "permissions_name": "Batch converter", "failure_time_text": "2020-05-01",
    "status": "0", "automatically_subscribe": "0", "button_type": "4", "button_text": "Renew",
    "buy_url": "https://shop.kxmember.test/buy?sku=103", "pay_channel": "19",
    "is_unsubscribe": "0", "is_consumable": "1", "self_data": [], "alone_data": [],
    "exclude_data": []
  }
])";

// The averages follow from the price and must change with it: 59.99 over 12 months is 5.00, over
// 365 days 0.16. In "content" the raw literal keeps \n as two characters, which the JSON parser
// turns into a line break, so the first offer has three lines. Unlike the 301 in kBenefits,
// "feature_id" is text here.
const char kOffers[] = R"([
  {
    "name": "Studio Pro 1 Year", "feature_id": "201", "is_hot": "1", "license_day": "365",
    "is_consumable": "0", "content": "All pro tools\nCloud exports\n&Renews automatically",
    "buy_list": [
      {"func_name": "1 year", "actual_price_text": "$59.99", "virtual_price_text": "$89.99",
       "buy_url": "https://shop.kxmember.test/buy?sku=201", "average_price_text": "$5.00/mo",
       "average_day_price_text": "$0.16"}
    ]
  },
  {
    "name": "Studio Pro 1 Month", "feature_id": "202", "is_hot": "0", "license_day": "30",
    "is_consumable": "0", "content": "All pro tools",
    "buy_list": [
      {"func_name": "1 month", "actual_price_text": "$9.99", "virtual_price_text": "$12.99",
       "buy_url": "https://shop.kxmember.test/buy?sku=202", "average_price_text": "$9.99/mo",
       "average_day_price_text": "$0.33"}
    ]
  },
  {
    "name": "Cloud exports", "feature_id": "203", "is_hot": "0", "license_day": "0",
    "is_consumable": "1", "content": "50 exports\n&Never expires",
    "buy_list": [
      {"func_name": "50 exports", "actual_price_text": "$4.99", "virtual_price_text": "",
       "buy_url": "https://shop.kxmember.test/buy?sku=203", "average_price_text": "",
       "average_day_price_text": ""}
    ]
  }
])";

const char kReasons[] = R"([
  {"reason": "Too expensive", "id": "1"},
  {"reason": "I no longer need it", "id": "2"},
  {"reason": "Missing features", "id": "3"}
])";

// Gives an empty array, without an error, when the text does not parse or its top level is not an
// array. A stray comma in a text above therefore shows up as a member without benefits or a
// catalog without offers.
QJsonArray ParseArray(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

STSampleAccount CAccountSamples::Member(const QString &email, const QString &passwordValue)
{
    STSampleAccount account;
    account.email = email;
    account.password = passwordValue;
    account.mobile = "+15550100";
    account.firstName = "Ann";
    account.lastName = "Example";
    account.noticeEmail = "notice." + email;
    account.vipType = 2;
    account.vipTypeOfProduct = 2;
    account.headPhoto = PhotoPath();
    account.accountUrl = "https://account.kxmember.test/center";
    account.benefits = Benefits();
    account.couponCount = 2;
    return account;
}

QString CAccountSamples::PhotoPath()
{
    return "/sample/head-photo.png";
}

// A portrait drawn from shapes: head and shoulders on a soft gradient, 160 pixels square.
QByteArray CAccountSamples::HeadPhoto()
{
    static const QByteArray png = [] {
        QImage image(160, 160, QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(0, 0, 160, 160);
        ground.setColorAt(0, QColor("#8ec5fc"));
        ground.setColorAt(1, QColor("#e0c3fc"));
        painter.fillRect(image.rect(), ground);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#3b3f5c"));
        painter.drawEllipse(QRectF(36, 104, 88, 90));
        painter.setBrush(QColor("#f2c7a5"));
        painter.drawEllipse(QRectF(50, 34, 60, 68));
        QPainterPath hair;
        hair.moveTo(48, 66);
        hair.cubicTo(44, 22, 116, 22, 112, 66);
        hair.cubicTo(104, 46, 70, 40, 48, 66);
        painter.setBrush(QColor("#5a3825"));
        painter.drawPath(hair);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

// The first entry fills all three lists, the second has them present but empty, so both shapes
// reach the parsers. Dates and "status" are fixed text, independent of the clock.
QJsonArray CAccountSamples::Benefits()
{
    return ParseArray(kBenefits);
}

STCatalog CAccountSamples::Catalog()
{
    // The values are matched by position: offers, reasons, coupon, providers. The first two are
    // both QJsonArray, so swapping them would still compile.
    return {ParseArray(kOffers),
            ParseArray(kReasons),
            {"Stay with us", "20% off your next year",
             QJsonObject {{"coupon_id", "C20"}, {"source", "unsubscribe"}}},
            {"google", "apple", "facebook"}};
}
