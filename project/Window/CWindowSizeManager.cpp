/*
 * Holds layout widths in a two-level map, control first and display mode second. Init must run
 * before the first lookup, and it stores base widths before the values derived from them. Stored
 * matches a mode exactly, while GetControlWidth treats the mode as a bit mask.
 */
#include "CWindowSizeManager.h"

CWindowSizeManager *CWindowSizeManager::GetInstance()
{
    static CWindowSizeManager instance;
    return &instance;
}

int CWindowSizeManager::Stored(UIDisplayControl control, TableDisplayMode mode) const
{
    return m_mapWidths.value(control).value(mode);
}

void CWindowSizeManager::Init()
{
    const struct
    {
        UIDisplayControl control;
        int width;
    } bases[] = {
        {UI_WINDOW_CONTENT_WIDTH, 1000}, {UI_CONTENT_LEADING_MARGIN, 20},
        {UI_LIST_TRAILING_MARGIN, 10},   {UI_CONTENT_TRAILING_MARGIN, 20},
        {UI_COLUMN_SPACING, 20},         {UI_OFFERS_INNER_MARGIN, 10},
    };
    for (const auto &base : bases)
        m_mapWidths[base.control][TABLE_MODE_ALL] = base.width;
    m_mapWidths[UI_FIXED_COLUMN_WIDTH][TABLE_MODE_WITH_FIXED_COLUMN] = 470;
    m_mapWidths[UI_FIXED_COLUMN_WIDTH][TABLE_MODE_WITHOUT_FIXED_COLUMN] = 0;

    // 1000 - 20 - 10 = 970.
    const int content = Stored(UI_WINDOW_CONTENT_WIDTH, TABLE_MODE_ALL)
        - Stored(UI_CONTENT_TRAILING_MARGIN, TABLE_MODE_ALL)
        - Stored(UI_LIST_TRAILING_MARGIN, TABLE_MODE_ALL);
    // Beside the fixed column the main column gives up that column and the spacing before it.
    const struct
    {
        TableDisplayMode mode;
        int width;
    } mainWidths[] = {
        {TABLE_MODE_WITH_FIXED_COLUMN,
         content - Stored(UI_COLUMN_SPACING, TABLE_MODE_ALL)
             - Stored(UI_FIXED_COLUMN_WIDTH, TABLE_MODE_WITH_FIXED_COLUMN)},
        {TABLE_MODE_WITHOUT_FIXED_COLUMN, content},
    };
    // With the fixed column the main width is 970 - 20 - 470 = 480 and the inner width 480 - 2 *
    // 10 = 460; without it they are 970 and 950. The offers column must be written before the
    // inner width reads it back.
    for (const auto &row : mainWidths) {
        m_mapWidths[UI_MAIN_COLUMN_WIDTH][row.mode] = row.width;
        m_mapWidths[UI_OFFERS_COLUMN_WIDTH][row.mode] = row.width;
        m_mapWidths[UI_OFFERS_INNER_WIDTH][row.mode] = Stored(UI_OFFERS_COLUMN_WIDTH, row.mode)
            - 2 * Stored(UI_OFFERS_INNER_MARGIN, TABLE_MODE_ALL);
    }
}

void CWindowSizeManager::UnInit() { }

int CWindowSizeManager::GetControlWidth(UIDisplayControl control, TableDisplayMode mode) const
{
    const auto row = m_mapWidths.constFind(control);
    if (row == m_mapWidths.cend())
        return 0;
    for (auto it = row->cbegin(); it != row->cend(); ++it) {
        // A base width filed under mode 3 answers a request for 1 or 2. Asking for the fixed
        // column with mode 3 meets key 1 first and gives 470; TABLE_MODE_NONE matches nothing.
        if (it.key() & mode)
            return it.value();
    }
    return 0;
}
