#pragma once
// The one table of pixel widths and side margins the member window and its title bar are laid
// out by, keyed by layout control and display mode. One process-wide object, filled by the
// facade at its construction; GUI thread only.

#include "kxmember_export.h"

#include <QMap>
#include <QObject>

// The table's keys; the values are binding.
enum UIDisplayControl : unsigned int
{
    UI_WINDOW_CONTENT_WIDTH = 0x10000000,
    UI_CONTENT_LEADING_MARGIN = 0x11000000,
    UI_LIST_TRAILING_MARGIN = 0x11100000,
    UI_CONTENT_TRAILING_MARGIN = 0x11200000,
    UI_COLUMN_SPACING = 0x12000000,
    UI_FIXED_COLUMN_WIDTH = 0x13000000,
    UI_MAIN_COLUMN_WIDTH = 0x14000000,
    UI_OFFERS_COLUMN_WIDTH = 0x15000000,
    UI_OFFERS_INNER_MARGIN = 0x15100000,
    UI_OFFERS_INNER_WIDTH = 0x15200000,
};

// Display modes as bit flags: widths are stored under one mode, asked for with a mask.
enum TableDisplayMode : unsigned int
{
    TABLE_MODE_NONE = 0,
    TABLE_MODE_WITH_FIXED_COLUMN = 1,
    TABLE_MODE_WITHOUT_FIXED_COLUMN = 2,
    TABLE_MODE_ALL = TABLE_MODE_WITH_FIXED_COLUMN | TABLE_MODE_WITHOUT_FIXED_COLUMN,
};

class KXMEMBER_EXPORT CWindowSizeManager : public QObject
{
    Q_OBJECT

public:
    static CWindowSizeManager *GetInstance();

    // Fills the table; the derived widths are computed from the base ones as stored.
    void Init();
    void UnInit();

    // The width of the first stored mode (in ascending order) that shares a bit with the
    // requested one; 0 when the control or such a mode is not in the table.
    int GetControlWidth(UIDisplayControl control, TableDisplayMode mode) const;

private:
    CWindowSizeManager() = default;

    int Stored(UIDisplayControl control, TableDisplayMode mode) const;

    QMap<UIDisplayControl, QMap<TableDisplayMode, int>> m_mapWidths;
};
