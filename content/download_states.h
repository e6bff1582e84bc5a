#pragma once

// The outcome states of every web exchange: what happened to the request, and what
// happened to the file it was writing.
//
// A download is running exactly while its pair is (Success, Processing); it succeeded when
// the pair is (Success, Complete).

#include <cstdint>
#include <string_view>

namespace orvant::velmora {

enum class WebRequestState : int32_t {
  Error = 0,
  Success = 1,
  Internet_error = 2,
  Timeout_error = 3,
  Server_access_error = 4,
  Out_of_space_error = 5,
  Input_output_error = 6,
  Canceled = 7,
};

enum class FileDownloadingState : int32_t {
  None = 0,
  Complete = 1,
  Canceled = 2,
  Processing = 3,
};

// The member name ("Timeout_error"), for logs and tests; "Unknown" outside the enumeration.
std::string_view WebRequestStateName(WebRequestState state);

}  // namespace orvant::velmora
