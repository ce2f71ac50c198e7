/*
 * Builds a plain QLabel and sets no look of its own.
 */
#include "CMaskLabel.h"

CMaskLabel::CMaskLabel(QWidget *parent)
    : QLabel(parent)
{ }
