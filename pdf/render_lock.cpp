/*
 * Defines the one mutex that thumbnail renders and editor page analysis share.
 */
#include "pdf/render_lock.h"

std::mutex renderMu;
