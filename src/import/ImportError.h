// Why a song could not be made into a level: one line naming the file and the reason.
#pragma once
#include <stdexcept>

namespace import {

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The player stopped the import; nothing is kept.
class ImportCancelled : public ImportError {
public:
    ImportCancelled() : ImportError("the import was cancelled") {}
};

}  // namespace import
