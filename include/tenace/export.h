// What the shared library exports: the public API only; the solver inside stays hidden.
#pragma once

#define TENACE_API __attribute__((visibility("default")))
