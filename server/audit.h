#pragma once
// The activity log's entry points are App::audit and App::ownerCount
// (declared in app.h, defined in audit.cpp).
#include "server/app.h"
