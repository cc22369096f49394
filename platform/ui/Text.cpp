#include "platform/ui/Text.h"

// Everything of Text is inline; the source keeps the one-pair-per-class layout.
