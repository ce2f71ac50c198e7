#pragma once
// The widgets of the member window, built by setupUi into the window it is given; the window
// owns them all. Also holds the offers page (the host's or the window's own) and the arrows.

class CLisenceWidgetBase;
class CMemberTitle;
class CSelectButton;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

class CUIMemberInfoUI
{
public:
    // A null offers page makes the window's own strip, named "widget_license_page".
    void setupUi(QWidget *window);

    CMemberTitle *title = nullptr;
    QLabel *label_message = nullptr;
    QWidget *contentWidget = nullptr;
    QWidget *tabRow = nullptr;
    CSelectButton *btn_permissions = nullptr;
    CSelectButton *btn_licenses = nullptr;
    QButtonGroup *tabGroup = nullptr;
    QCheckBox *chk_more = nullptr;
    QLabel *label_line = nullptr;
    QLabel *label_license_title = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *benefitsLayout = nullptr;
    QLabel *label_vipBg = nullptr;
    QWidget *expiredHeader = nullptr;
    QHBoxLayout *expiredHeaderLayout = nullptr;
    QLabel *label_title_ex = nullptr;
    QCheckBox *chk_hide = nullptr;
    QWidget *expiredContainer = nullptr;
    QVBoxLayout *expiredLayout = nullptr;

    CLisenceWidgetBase *licensePage = nullptr;
    QPushButton *btn_licenses_left = nullptr;
    QPushButton *btn_licenses_right = nullptr;

private:
    void BuildTabRow(QWidget *parent);
    // The window filters the contents' resizes for its background picture.
    QWidget *BuildBenefitsPage(QWidget *window);
    void BuildExpiredList();
    void LayOut(QWidget *window);
};
