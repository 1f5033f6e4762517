// The contract's numbers as exports/TavrelFilter.h states them; the tests
// hold them to tests/golden/constants.txt.
export const FIRST_WRITTEN = 4;
// Below these a recursion's coefficient leaves (0, 1] and nothing is smoothed.
export const SMALLEST_PERIOD = 4;
export const SMALLEST_HP_PERIOD = 3;
export const LARGEST_PERIOD = 2 ** 31 - 1;
