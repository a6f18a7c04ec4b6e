#pragma once

#define WINCORE_API __attribute__((visibility("default")))
