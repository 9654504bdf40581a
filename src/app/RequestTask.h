// One fire-and-forget server request waiting in the application context's queue for the worker.
#pragma once

#include <map>
#include <string>

// Name/value fields of a POST request, in byte-wise name order (the order they go on the wire).
using FieldMap = std::map<std::string, std::string>;

struct RequestTask {
    std::string url;   // complete URL with any query string, in the ANSI code page
    int kind = 0;      // selects what is done with the reply; 0: the reply is not examined
    int argA = 0;      // passed to the reply handler of the kind
    int argB = 0;
    FieldMap fields;   // empty for a plain GET
};
