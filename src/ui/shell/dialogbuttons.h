#pragma once

class QHBoxLayout;
class QPushButton;

// The row of a small dialog's closing buttons: right-aligned, in the order given.
QHBoxLayout *closingButtonRow(QPushButton *first, QPushButton *second);
