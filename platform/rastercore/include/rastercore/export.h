#pragma once

// Marks the names rastercore publishes (everything else is hidden).
#define RC_API __attribute__((visibility("default")))
