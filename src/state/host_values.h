// The sizes and names the model shares with its host: the counts of the
// host's parameter array and layer values, the lengths of the directory
// texts, and the names of the two data files in the model's directory.
#pragma once

namespace quenlor {

inline constexpr int kParameterCount = 12;
inline constexpr int kLayerValueCount = 9;
inline constexpr int kDllPathLength = 100;     // the directory as the host hands it
inline constexpr int kWorkingPathLength = 80;  // the part of it the file names are appended to
inline constexpr int kFilePathLength = 255;

inline constexpr char kControlFileName[] = "e_Quenlor Input.dat";
inline constexpr char kGridFileName[] = "e_Quenlor Sapp.txt";

}  // namespace quenlor
