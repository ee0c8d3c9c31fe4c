#pragma once

#include <QPixmap>

// The 16 x 16 pictures shown left of a node's caption, one per state value 0 to 13: a grid for
// a values node, "#" for the subject node, a bin for the Trash, and a grey bar over the picture
// of a passive node. Value 0 (and any value past 13) shows none.
namespace stateimages {

inline constexpr int count = 14;
inline constexpr int size = 16;

// The picture of a state value; null for 0 and values outside 1..13.
QPixmap picture(int state);

} // namespace stateimages
