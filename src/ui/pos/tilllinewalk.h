#pragma once

class QTableView;

// The till's lines walked by key, typed in the scan box or in the grid: Down and Up move the
// current line one row, Home and End to the first and the last. `textKeys`: the scan box holds
// text, so Home and End stay the text's own. True when the key was one that walks (an empty
// sale takes it too, and nothing moves).
bool walkTillLines(QTableView *grid, int key, bool textKeys);
