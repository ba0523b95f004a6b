// Limits shared by the programs and their files.
#pragma once

constexpr int MaxBoothRecords = 200;    // questions the door keeps and marks
constexpr int MaxVoterRecords = 30000;  // callers in one voter file
constexpr int MaxAnswers = 15;          // answers per question
