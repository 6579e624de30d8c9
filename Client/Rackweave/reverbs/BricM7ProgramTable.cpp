// Written by Tools/BricM7Programs/make_program_table.py; edit the script, not this file.
//
// The BRIC_M7 factory programs, row r = program index r. Rows 0 ("Large
// Ambience"), 97 ("Nonlin A"), 212 ("Europa") and 234 ("Waving Bloom") are the
// unit's own dumps. All other rows are stand-ins for the unit's own dumps:
// their values follow each program's bank and name (halls long, rooms short,
// plates bright and dense) and keep every range, bank code and name rule of
// the real table, so they can be replaced row by row once the unit's dumps
// are captured.
//
// Columns: key, the unit's name, then the steps of pairs 6 to 25 of the dump:
//   RT   reverb time        SIZ  size             PRE  pre delay
//   DIF  diffusion          DEN  density          MOD  modulation
//   ROL  rolloff            HFM  HF RT mult       HFX  HF RT xover
//   LFM  LF RT mult         LFX  LF RT xover      VLF  VLF
//   ERM  early/reverb mix   ERO  early rolloff    ESL  early select
//   GRP  bank group         DLV  delay level      DTM  delay time
//   BNK  bank number        DMD  delay mod
// and the checksum the dump carries. The comment after a row gives its reverb
// time, pre delay and, where the delay line is on, the delay time.

#include "BricM7Programs.h"

namespace rkw
{
namespace
{
//                                                                    RT  SIZ  PRE  DIF  DEN  MOD  ROL  HFM  HFX  LFM  LFX  VLF  ERM  ERO  ESL   GRP  DLV  DTM  BNK  DMD
constexpr BricM7ProgramRow rows[] {
    { "Ambience: Large Ambience ", "Large Ambience",               {  12,  15,   5,   3,   3,   0,  29,  13,  20,  14,  13,  10,  30,  40,  12, 0x02,   0,   0,   4,   0 }, 0x0816 }, // 0: 0.80 s, 10 ms
    { "Ambience: Med Ambience ", "Med Ambience",                   {  12,  11,   5,   4,   4,   2,  28,  10,  21,  18,   8,  11,  29,  37,  18, 0x02,   0,   0,   4,   0 }, 0x4D93 }, // 1: 0.80 s, 10 ms
    { "Ambience: Small Ambience ", "Small Ambience",               {   2,   8,   4,   6,   6,   2,  28,  10,  21,  20,   5,  10,  32,  37,  13, 0x02,   0,   0,   4,   0 }, 0x0B33 }, // 2: 0.30 s, 8 ms
    { "Ambience: Large & Dark   ", "Large & Dark",                 {  12,  16,   5,   6,   5,   2,  25,   8,  19,  18,   5,  11,  29,  33,   9, 0x02,   0,   0,   4,   0 }, 0x3862 }, // 3: 0.80 s, 10 ms
    { "Ambience: Medium & Dark  ", "Medium & Dark",                {  13,  14,   3,   4,   5,   2,  24,   8,  19,  17,   8,  11,  29,  37,  13, 0x02,   0,   0,   4,   0 }, 0x3B63 }, // 4: 0.85 s, 6 ms
    { "Ambience: Small & Dark   ", "Small & Dark",                 {   2,   6,   2,   5,   5,   3,  24,   7,  18,  19,   6,  11,  30,  32,  24, 0x02,   0,   0,   4,   0 }, 0x4F1B }, // 5: 0.30 s, 4 ms
    { "Ambience: Large & Bright ", "Large & Bright",               {  13,  18,   6,   4,   4,   1,  35,  12,  22,  20,   8,  12,  28,  32,  10, 0x02,   0,   0,   4,   0 }, 0x24EC }, // 6: 0.85 s, 12 ms
    { "Ambience: Med & Bright   ", "Med & Bright",                 {  11,  11,   3,   5,   6,   2,  37,  12,  23,  16,   6,  11,  26,  32,  28, 0x02,   0,   0,   4,   0 }, 0xAFDC }, // 7: 0.75 s, 6 ms
    { "Ambience: Small & Bright ", "Small & Bright",               {   4,   9,   2,   4,   5,   1,  35,  12,  22,  19,   7,  13,  29,  32,  26, 0x02,   0,   0,   4,   0 }, 0x4121 }, // 8: 0.40 s, 4 ms
    { "Ambience: Deep Ambience ", "Deep Ambience",                 {  18,  12,   5,   4,   5,   1,  32,   9,  20,  20,   8,  15,  29,  34,  12, 0x02,   0,   0,   4,   0 }, 0xD49F }, // 9: 1.10 s, 10 ms
    { "Ambience: Long Ambience ", "Long Ambience",                 {  18,  11,   6,   6,   5,   3,  31,   9,  21,  16,   6,  14,  29,  32,   9, 0x02,   0,   0,   4,   0 }, 0x21C5 }, // 10: 1.10 s, 12 ms
    { "Ambience: Clear Ambience ", "Clear Ambience",               {   6,  13,   3,   5,   6,   3,  38,  12,  21,  18,   8,  11,  26,  35,  15, 0x02,   0,   0,   4,   0 }, 0x964A }, // 11: 0.50 s, 6 ms
    { "Ambience: Heavy Ambience ", "Heavy Ambience",               {  11,  14,   5,   5,   7,   1,  34,  10,  21,  19,   8,  11,  29,  33,  11, 0x02,   0,   0,   4,   0 }, 0xF3D2 }, // 12: 0.75 s, 10 ms
    { "Ambience: Bass  XXL ", "Bass  XXL",                         {  14,  11,   3,   6,   4,   3,   3,   8,  22,  56,   6,  16,  28,  39,  20, 0x02,   0,   0,   4,   0 }, 0x6E7B }, // 13: 0.90 s, 6 ms
    { "Ambience: Percussion Air ", "Percussion Air",               {   7,  10,   2,   5,   5,   1,  34,   9,  22,  19,   7,  10,  28,  31,  21, 0x02,   0,   0,   4,   0 }, 0xF8A8 }, // 14: 0.55 s, 4 ms
    { "Chambers: Large Chamber ", "Large Chamber",                 {  32,  20,  10,   6,   7,   2,  35,  10,  21,  21,   8,  14,  22,  32,   0, 0x02,   0,   0,   3,   0 }, 0xAF79 }, // 15: 1.80 s, 20 ms
    { "Chambers: Medium Chamber ", "Medium Chamber",               {  27,  16,   5,   7,   6,   1,  32,  10,  22,  18,   8,  14,  19,  34,  13, 0x02,   0,   0,   3,   0 }, 0x16C9 }, // 16: 1.55 s, 10 ms
    { "Chambers: Small Chamber ", "Small Chamber",                 {  20,  12,   5,   7,   7,   2,  32,   9,  22,  19,  10,  12,  24,  35,  22, 0x02,   0,   0,   3,   0 }, 0x1FF1 }, // 17: 1.20 s, 10 ms
    { "Chambers: Large & Dark ", "Large & Dark",                   {  38,  18,  10,   6,   6,   1,  27,   8,  18,  22,   8,  14,  20,  32,   1, 0x02,   0,   0,   3,   0 }, 0x5632 }, // 18: 2.10 s, 20 ms
    { "Chambers: Small & Dark ", "Small & Dark",                   {  15,  11,   6,   7,   6,   3,  27,   7,  19,  20,   8,  14,  25,  36,  24, 0x02,   0,   0,   3,   0 }, 0x6685 }, // 19: 0.95 s, 12 ms
    { "Chambers: Large & Bright ", "Large & Bright",               {  29,  17,  13,   7,   6,   3,  40,  11,  23,  20,   9,  13,  21,  31,   2, 0x02,   0,   0,   3,   0 }, 0xA5AC }, // 20: 1.65 s, 26 ms
    { "Chambers: Small & Bright ", "Small & Bright",               {  14,  10,   6,   7,   7,   2,  40,  12,  24,  20,   7,  15,  21,  35,   2, 0x02,   0,   0,   3,   0 }, 0x7DA5 }, // 21: 0.90 s, 12 ms
    { "Chambers: Kick Chamber ", "Kick Chamber",                   {  25,  14,  10,   6,   6,   2,  33,  10,  23,  21,   9,  14,  20,  37,  11, 0x02,   0,   0,   3,   0 }, 0x4892 }, // 22: 1.45 s, 20 ms
    { "Chambers: Snare Chamber ", "Snare Chamber",                 {  25,  13,  11,   7,   7,   3,  37,   9,  22,  21,   7,  15,  21,  38,   0, 0x02,   0,   0,   3,   0 }, 0xC09E }, // 23: 1.45 s, 22 ms
    { "Chambers: Vocal Chamber ", "Vocal Chamber",                 {  31,  15,  11,   8,   7,   2,  31,  11,  21,  18,   8,  14,  22,  35,  21, 0x02,   0,   0,   3,   0 }, 0x14FC }, // 24: 1.75 s, 22 ms
    { "Chambers: A&M Chamber ", "A&M Chamber",                     {  25,  13,  10,   7,   6,   2,  34,  10,  21,  20,  10,  13,  21,  36,  10, 0x02,   0,   0,   3,   0 }, 0x6F5A }, // 25: 1.45 s, 20 ms
    { "Chambers: CD Chamber ", "CD Chamber",                       {  25,  15,  10,   7,   6,   1,  32,  10,  23,  21,   8,  13,  19,  39,  31, 0x02,   0,   0,   3,   0 }, 0xD53A }, // 26: 1.45 s, 20 ms
    { "Chambers: Old Chamber ", "Old Chamber",                     {  23,  14,   8,   5,   6,   3,  31,  11,  22,  21,   9,  13,  23,  33,  16, 0x02,   0,   0,   3,   0 }, 0x5B83 }, // 27: 1.35 s, 16 ms
    { "Chambers: Deep Chamber ", "Deep Chamber",                   {  38,  15,   6,   6,   7,   3,  32,  10,  22,  24,  10,  15,  22,  38,   7, 0x02,   0,   0,   3,   0 }, 0x5C91 }, // 28: 2.10 s, 12 ms
    { "Chambers: Amb Chamber A ", "Amb Chamber A",                 {  23,  16,   9,   7,   7,   2,  34,   9,  22,  20,   8,  14,  23,  34,  28, 0x02,   0,   0,   3,   0 }, 0xCA86 }, // 29: 1.35 s, 18 ms
    { "Chambers: Amb Chamber B ", "Amb Chamber B",                 {  21,  15,  11,   6,   7,   1,  34,  10,  22,  19,   9,  14,  23,  39,  31, 0x02,   0,   0,   3,   0 }, 0x969D }, // 30: 1.25 s, 22 ms
    { "Chambers: Sunset Chamber ", "Sunset Chamber",               {  23,  13,   8,   6,   6,   1,  36,  10,  22,  19,   9,  13,  20,  38,   2, 0x02,   0,   0,   3,   0 }, 0x2860 }, // 31: 1.35 s, 16 ms
    { "Chambers: A&M Chamber B ", "A&M Chamber B",                 {  30,  13,   8,   6,   6,   2,  32,  11,  23,  21,   9,  12,  20,  35,  12, 0x02,   0,   0,   3,   0 }, 0x653D }, // 32: 1.70 s, 16 ms
    { "Chambers: Stone Chamber ", "Stone Chamber",                 {  32,  16,   8,   6,   6,   2,  32,   9,  20,  21,   9,  14,  21,  37,  24, 0x02,   0,   0,   3,   0 }, 0x657D }, // 33: 1.80 s, 16 ms
    { "Chambers: Tiled Chamber ", "Tiled Chamber",                 {  33,  13,   6,   5,   7,   3,  40,  11,  20,  21,  10,  13,  19,  34,  22, 0x02,   0,   0,   3,   0 }, 0xEA03 }, // 34: 1.85 s, 12 ms
    { "Chambers: Fat Chamber ", "Fat Chamber",                     {  24,  16,  10,   7,   8,   2,  35,  11,  23,  23,   7,  16,  23,  36,  29, 0x02,   0,   0,   3,   0 }, 0xE0D9 }, // 35: 1.40 s, 20 ms
    { "Chambers: Echo Chamber   ", "Echo Chamber",                 {  23,  17,   9,   7,   6,   1,  36,  10,  22,  20,  10,  14,  22,  35,  17, 0x02,   9,  25,   3,   0 }, 0x2F38 }, // 36: 1.35 s, 18 ms, delay 300 ms
    { "Halls: Large Hall ", "Large Hall",                          {  52,  28,  14,   8,   7,   3,  32,   7,  20,  22,   6,  15,  19,  27,  14, 0x02,   0,   0,   0,   0 }, 0xDD1B }, // 37: 2.80 s, 28 ms
    { "Halls: Medium Hall ", "Medium Hall",                        {  45,  23,  12,   7,   7,   1,  31,   7,  21,  21,   7,  14,  15,  28,   4, 0x02,   0,   0,   0,   0 }, 0xC50F }, // 38: 2.45 s, 24 ms
    { "Halls: Small Hall ", "Small Hall",                          {  34,  20,   6,   8,   7,   1,  32,   8,  20,  22,   5,  15,  21,  32,   8, 0x02,   0,   0,   0,   0 }, 0xC9CA }, // 39: 1.90 s, 12 ms
    { "Halls: Large & Near ", "Large & Near",                      {  56,  27,   9,   8,   7,   2,  33,   8,  19,  24,   7,  14,  19,  27,  11, 0x02,   0,   0,   0,   0 }, 0xF498 }, // 40: 3.00 s, 18 ms
    { "Halls: Medium & Near  ", "Medium & Near",                   {  54,  22,   6,   7,   6,   1,  34,   7,  20,  21,   8,  15,  20,  30,  27, 0x02,   0,   0,   0,   0 }, 0x0FFD }, // 41: 2.90 s, 12 ms
    { "Halls: Small & Near ", "Small & Near",                      {  32,  18,   6,   8,   8,   2,  31,   9,  21,  22,   8,  14,  22,  31,  20, 0x02,   0,   0,   0,   0 }, 0x90E2 }, // 42: 1.80 s, 12 ms
    { "Halls: Large & Dark", "Large & Dark",                       {  57,  28,  15,   7,   6,   3,  26,   5,  16,  24,   9,  16,  17,  30,  31, 0x02,   0,   0,   0,   0 }, 0xF8C5 }, // 43: 3.10 s, 30 ms
    { "Halls: Large & Deep ", "Large & Deep",                      {  60,  28,  14,   8,   7,   2,  34,   8,  19,  28,   5,  15,  17,  30,  10, 0x02,   0,   0,   0,   0 }, 0xC5EE }, // 44: 3.40 s, 28 ms
    { "Halls: Medium & Deep ", "Medium & Deep",                    {  56,  23,  16,   8,   7,   2,  33,   8,  21,  25,   9,  15,  17,  31,  13, 0x02,   0,   0,   0,   0 }, 0x8192 }, // 45: 3.00 s, 32 ms
    { "Halls: Concert Hall ", "Concert Hall",                      {  43,  22,  12,   7,   7,   2,  30,   9,  21,  21,   8,  15,  16,  29,  16, 0x02,   0,   0,   0,   0 }, 0xE676 }, // 46: 2.35 s, 24 ms
    { "Halls: Gold Hall ", "Gold Hall",                            {  41,  24,  13,   7,   7,   2,  31,   8,  19,  21,   6,  16,  16,  27,  21, 0x02,   0,   0,   0,   0 }, 0x8CD8 }, // 47: 2.25 s, 26 ms
    { "Halls: Tormels Hall ", "Tormels Hall",                      {  43,  23,  11,   8,   6,   2,  35,   7,  19,  22,   5,  14,  15,  28,   7, 0x02,   0,   0,   0,   0 }, 0xD871 }, // 48: 2.35 s, 22 ms
    { "Halls: Dense Hall ", "Dense Hall",                          {  46,  22,  17,   8,  10,   2,  33,   8,  19,  23,   9,  14,  17,  29,   6, 0x02,   0,   0,   0,   0 }, 0x7FE4 }, // 49: 2.50 s, 34 ms
    { "Halls: Clear Hall ", "Clear Hall",                          {  38,  25,  15,   8,   7,   2,  36,  10,  18,  22,   6,  14,  17,  31,  30, 0x02,   0,   0,   0,   0 }, 0xB596 }, // 50: 2.10 s, 30 ms
    { "Halls: Brass Hall ", "Brass Hall",                          {  41,  24,  17,   7,   6,   1,  35,   8,  20,  22,   8,  14,  15,  31,  17, 0x02,   0,   0,   0,   0 }, 0x1210 }, // 51: 2.25 s, 34 ms
    { "Halls: Amsterdam Hall ", "Amsterdam Hall",                  {  40,  25,  13,   7,   7,   2,  30,   8,  19,  21,   5,  14,  16,  30,  17, 0x02,   0,   0,   0,   0 }, 0xD5B0 }, // 52: 2.20 s, 26 ms
    { "Halls: Berliner Hall ", "Berliner Hall",                    {  49,  24,  14,   7,   6,   1,  35,   8,  19,  24,   6,  16,  19,  29,  18, 0x02,   0,   0,   0,   0 }, 0xB122 }, // 53: 2.65 s, 28 ms
    { "Halls: Boston Hall A ", "Boston Hall A",                    {  47,  22,  12,   8,   8,   1,  30,   9,  19,  24,   8,  16,  16,  30,  12, 0x02,   0,   0,   0,   0 }, 0x2F8C }, // 54: 2.55 s, 24 ms
    { "Halls: Boston Hall B ", "Boston Hall B",                    {  46,  25,  13,   7,   6,   2,  35,   8,  19,  25,   7,  16,  15,  31,  22, 0x02,   0,   0,   0,   0 }, 0x615F }, // 55: 2.50 s, 26 ms
    { "Halls: Chicago Hall ", "Chicago Hall",                      {  53,  25,  13,   8,   7,   1,  30,   8,  22,  25,   8,  16,  19,  31,  27, 0x02,   0,   0,   0,   0 }, 0x3985 }, // 56: 2.85 s, 26 ms
    { "Halls: Vienna Hall ", "Vienna Hall",                        {  53,  23,  13,   7,   8,   2,  32,   9,  19,  23,   7,  15,  19,  27,   9, 0x02,   0,   0,   0,   0 }, 0x6A4A }, // 57: 2.85 s, 26 ms
    { "Halls: Worcester Hall ", "Worcester Hall",                  {  53,  23,  12,   8,   8,   2,  31,   9,  22,  22,   8,  14,  16,  31,  26, 0x02,   0,   0,   0,   0 }, 0x9B4F }, // 58: 2.85 s, 24 ms
    { "Halls: The ArchDuke ", "The ArchDuke",                      {  43,  23,  13,   7,   7,   2,  32,   8,  19,  24,   6,  15,  16,  27,  27, 0x02,   0,   0,   0,   0 }, 0x6CBC }, // 59: 2.35 s, 26 ms
    { "Halls: Troy Hall ", "Troy Hall",                            {  52,  21,  15,   8,   7,   2,  30,   7,  19,  25,   8,  16,  15,  28,  31, 0x02,   0,   0,   0,   0 }, 0x44CA }, // 60: 2.80 s, 30 ms
    { "Halls: Saint Sylvain ", "Saint Sylvain",                    {  48,  25,  17,   7,   7,   1,  31,   9,  19,  24,   6,  14,  18,  27,  16, 0x02,   0,   0,   0,   0 }, 0x6F9D }, // 61: 2.60 s, 34 ms
    { "Halls: Mechanics Hall ", "Mechanics Hall",                  {  50,  22,  18,   7,   8,   3,  32,   7,  20,  25,   7,  16,  15,  30,   1, 0x02,   0,   0,   0,   0 }, 0x4D1F }, // 62: 2.70 s, 36 ms
    { "Halls: Saint Gerold ", "Saint Gerold",                      {  41,  24,  13,   8,   6,   3,  29,   9,  19,  23,   8,  14,  16,  32,   4, 0x02,   0,   0,   0,   0 }, 0x6489 }, // 63: 2.25 s, 26 ms
    { "Halls: Quarv Hall A ", "Quarv Hall A",                      {  51,  21,  14,   8,   8,   1,  32,   9,  22,  22,   9,  16,  15,  26,  28, 0x02,   0,   0,   0,   0 }, 0x4B5B }, // 64: 2.75 s, 28 ms
    { "Halls: Quarv Hall B ", "Quarv Hall B",                      {  38,  24,  12,   8,   7,   2,  30,   8,  21,  21,   7,  15,  18,  26,  17, 0x02,   0,   0,   0,   0 }, 0xA4A6 }, // 65: 2.10 s, 24 ms
    { "Halls: Reflect Hall A ", "Reflect Hall A",                  {  43,  21,  10,   7,   7,   2,  31,   7,  20,  25,   8,  14,  15,  30,  28, 0x02,   4,  13,   0,   0 }, 0x6E6F }, // 66: 2.35 s, 20 ms, delay 204 ms
    { "Halls: Reflect Hall B ", "Reflect Hall B",                  {  50,  21,  12,   8,   6,   2,  30,   8,  22,  24,   8,  14,  16,  29,  21, 0x02,   6,  27,   0,   0 }, 0x9855 }, // 67: 2.70 s, 24 ms, delay 316 ms
    { "Halls: Piano Hall ", "Piano Hall",                          {  50,  21,  12,   8,   7,   1,  29,   8,  21,  22,   7,  14,  17,  32,  30, 0x02,   0,   0,   0,   0 }, 0xCDF2 }, // 68: 2.70 s, 24 ms
    { "Halls 2: Large Hall ", "Large Hall",                        {  60,  27,  16,   8,   7,   2,  32,   8,  19,  24,   5,  14,  16,  29,   5, 0x12,   0,   0,   6,   0 }, 0xC5CC }, // 69: 3.40 s, 32 ms
    { "Halls 2: Large & Stage  ", "Large & Stage",                 {  57,  27,  17,   8,   8,   2,  31,   9,  20,  22,   9,  15,  17,  31,  25, 0x12,   0,   0,   6,   0 }, 0xABF2 }, // 70: 3.10 s, 34 ms
    { "Halls 2: Medium Hall ", "Medium Hall",                      {  45,  25,  12,   7,   7,   1,  32,   8,  19,  23,   9,  14,  18,  31,   9, 0x12,   0,   0,   6,   0 }, 0x48AB }, // 71: 2.45 s, 24 ms
    { "Halls 2: Med & Stage ", "Med & Stage",                      {  40,  23,  15,   8,   8,   2,  30,   9,  20,  24,   6,  15,  17,  28,  16, 0x12,   0,   0,   6,   0 }, 0xDA54 }, // 72: 2.20 s, 30 ms
    { "Halls 2: Small Hall ", "Small Hall",                        {  34,  18,  10,   7,   7,   3,  35,   8,  20,  23,   8,  15,  17,  27,  14, 0x12,   0,   0,   6,   0 }, 0x84FF }, // 73: 1.90 s, 20 ms
    { "Halls 2: Small & Stage ", "Small & Stage",                  {  33,  18,  11,   8,   7,   2,  34,   7,  18,  23,   6,  15,  19,  29,  17, 0x12,   0,   0,   6,   0 }, 0xA1C1 }, // 74: 1.85 s, 22 ms
    { "Halls 2: Large Church ", "Large Church",                    {  91,  30,  21,   7,   7,   2,  30,   7,  18,  28,   7,  16,  16,  26,   7, 0x12,   0,   0,   6,   0 }, 0x3A1B }, // 75: 7.00 s, 44 ms
    { "Halls 2: Small Church ", "Small Church",                    {  66,  26,  17,   8,   8,   1,  27,   7,  18,  28,   7,  15,  17,  24,   9, 0x12,   0,   0,   6,   0 }, 0xC017 }, // 76: 4.00 s, 34 ms
    { "Halls 2: Jazz Hall ", "Jazz Hall",                          {  39,  23,  11,   7,   7,   3,  32,   7,  21,  22,   6,  16,  15,  32,  10, 0x12,   0,   0,   6,   0 }, 0x4D78 }, // 77: 2.15 s, 22 ms
    { "Halls 2: West Hall ", "West Hall",                          {  40,  21,  14,   7,   6,   3,  30,   9,  21,  24,   6,  15,  15,  27,   5, 0x12,   0,   0,   6,   0 }, 0x23B8 }, // 78: 2.20 s, 28 ms
    { "Halls 2: Concert A ", "Concert A",                          {  54,  25,  13,   8,   6,   2,  32,   7,  21,  21,   7,  15,  17,  26,   5, 0x12,   0,   0,   6,   0 }, 0x3891 }, // 79: 2.90 s, 26 ms
    { "Halls 2: Concert B ", "Concert B",                          {  51,  22,  12,   7,   7,   2,  35,   7,  20,  21,   9,  16,  15,  31,  17, 0x12,   0,   0,   6,   0 }, 0xB7E6 }, // 80: 2.75 s, 24 ms
    { "Halls 2: Live Hall ", "Live Hall",                          {  57,  21,  14,   7,   8,   3,  33,   9,  19,  25,   8,  15,  17,  27,   5, 0x12,   0,   0,   6,   0 }, 0x796D }, // 81: 3.10 s, 28 ms
    { "Halls 2: Koncert Piano  ", "Koncert Piano",                 {  50,  21,  17,   8,   7,   3,  34,   9,  21,  22,   6,  14,  19,  29,  23, 0x12,   0,   0,   6,   0 }, 0x01F9 }, // 82: 2.70 s, 34 ms
    { "Interior: Adjacent Floor ", "Adjacent Floor",               {  14,  14,   2,   5,   5,  11,  29,   9,  21,  18,   5,   9,  28,  33,   8, 0x02,   0,   0,  11,   0 }, 0xDDBD }, // 83: 0.90 s, 4 ms
    { "Interior: Adjacent Room ", "Adjacent Room",                 {   7,   7,   4,   3,   4,   2,  27,   9,  21,  19,   8,  10,  29,  30,  17, 0x02,   0,   0,  11,   0 }, 0x4FC5 }, // 84: 0.55 s, 8 ms
    { "Interior: Backstage ", "Backstage",                         {   6,   6,   4,   5,   4,   2,  30,   8,  20,  18,   5,   9,  29,  35,  15, 0x02,   0,   0,  11,   0 }, 0xD327 }, // 85: 0.50 s, 8 ms
    { "Interior: Bedroom ", "Bedroom",                             {   1,   5,   4,   4,   5,   1,  25,  10,  21,  19,   8,   9,  27,  31,  24, 0x02,   0,   0,  11,   0 }, 0x5134 }, // 86: 0.25 s, 8 ms
    { "Interior: Small Tunnel", "Small Tunnel",                    {   4,   4,   1,   2,   5,   3,  31,  11,  19,  18,   7,   9,  28,  33,  10, 0x02,   0,   0,  11,   0 }, 0x3FCC }, // 87: 0.40 s, 2 ms
    { "Interior: Closet ", "Closet",                               {   0,   0,   2,   5,   6,   2,  32,   8,  20,  19,   5,   9,  34,  30,  21, 0x02,   0,   0,  11,   0 }, 0x21D7 }, // 88: 0.20 s, 4 ms
    { "Interior: Deep Well ", "Deep Well",                         {  16,   7,   3,   2,   5,   3,  24,  10,  21,  22,   6,  10,  30,  29,   1, 0x02,   0,   0,  11,   0 }, 0xCBE9 }, // 89: 1.00 s, 6 ms
    { "Interior: Dining Room ", "Dining Room",                     {   5,   7,   3,   4,   5,   2,  30,  10,  22,  17,   8,  12,  27,  30,  24, 0x02,   0,   0,  11,   0 }, 0xDE39 }, // 90: 0.45 s, 6 ms
    { "Interior: Factory Floor ", "Factory Floor",                 {   9,  13,   3,   5,   5,  11,  26,  11,  20,  19,   4,  10,  29,  29,  16, 0x02,   0,   0,  11,   0 }, 0x0CF4 }, // 91: 0.65 s, 6 ms
    { "Interior: Gym Bleachers ", "Gym Bleachers",                 {  16,  14,   4,   3,   5,   1,  28,  11,  21,  18,   8,  11,  28,  33,   9, 0x02,   0,   0,  11,   0 }, 0x10E7 }, // 92: 1.00 s, 8 ms
    { "Interior: Kitchen ", "Kitchen",                             {   8,  11,   3,   4,   6,   2,  34,  12,  22,  16,   7,  12,  29,  28,  26, 0x02,   0,   0,  11,   0 }, 0x3F0F }, // 93: 0.60 s, 6 ms
    { "Interior: Locker Room ", "Locker Room",                     {   9,   7,   4,   4,   6,  11,  29,  10,  21,  16,   5,   9,  28,  31,  23, 0x02,   0,   0,  11,   0 }, 0x5C35 }, // 94: 0.65 s, 8 ms
    { "Interior: Parking Garage ", "Parking Garage",               {  16,   8,   2,   4,   5,   2,  32,   9,  19,  18,   8,  12,  27,  31,   1, 0x02,   0,   0,  11,   0 }, 0xFADB }, // 95: 1.00 s, 4 ms
    { "Interior: Small Office ", "Small Office",                   {   0,   4,   0,   5,   6,   1,  31,  11,  19,  15,   7,  10,  29,  35,  10, 0x02,   0,   0,  11,   0 }, 0x7E10 }, // 96: 0.20 s, 0 ms
    { "NonLin: Nonlin A ", "Nonlin A",                             {   0,   7,   0,   0,   0,   0,  29,   0,   0,   0,   0,   0,   0,  29,   0, 0x22,   0,   0,  10,   0 }, 0xC4DF }, // 97: 0.20 s, 0 ms
    { "NonLin: Nonlin B ", "Nonlin B",                             {   6,   7,   2,   1,   2,   2,  30,   2,   7,   1,   2,   4,   4,  31,  21, 0x22,   0,   0,  10,   0 }, 0xB385 }, // 98: 0.50 s, 4 ms
    { "NonLin: Nonlin C ", "Nonlin C",                             {   4,   7,   1,   2,   2,   2,  30,   2,   5,   2,   1,   3,   4,  27,  25, 0x22,   0,   0,  10,   0 }, 0xB022 }, // 99: 0.40 s, 2 ms
    { "NonLin: Nonlin D ", "Nonlin D",                             {   3,   7,   4,   2,   3,   2,  34,   3,   5,   3,   1,   3,   2,  30,  15, 0x22,   0,   0,  10,   0 }, 0x942E }, // 100: 0.35 s, 8 ms
    { "Plates: Bright Plate ", "Bright Plate",                     {  45,  16,   5,   8,   8,   3,  52,  16,  28,  12,   6,   9,   6,  49,  10, 0x02,   0,   0,   1,   0 }, 0xABC3 }, // 101: 2.45 s, 10 ms
    { "Plates: Dark Plate ", "Dark Plate",                         {  34,  16,  10,   9,   9,   1,  38,  11,  22,  15,   9,  10,   2,  42,   2, 0x02,   0,   0,   1,   0 }, 0x2E77 }, // 102: 1.90 s, 20 ms
    { "Plates: London Plate ", "London Plate",                     {  45,  17,  10,   9,   9,   2,  49,  13,  26,  15,   6,   9,   3,  45,  31, 0x02,   0,   0,   1,   0 }, 0x0A6B }, // 103: 2.45 s, 20 ms
    { "Plates: Snare Plate A ", "Snare Plate A",                   {  22,  17,   6,   9,   9,   1,  52,  12,  25,  14,   7,  11,   3,  39,  16, 0x02,   0,   0,   1,   0 }, 0x07F1 }, // 104: 1.30 s, 12 ms
    { "Plates: Snare Plate B ", "Snare Plate B",                   {  29,  19,  14,   9,  10,   2,  47,  13,  24,  15,   8,  10,   3,  41,   4, 0x02,   0,   0,   1,   0 }, 0x4B66 }, // 105: 1.65 s, 28 ms
    { "Plates: Vocal Plate ", "Vocal Plate",                       {  37,  17,  16,   8,   9,   1,  46,  13,  26,  15,   6,  12,   3,  47,  20, 0x02,   0,   0,   1,   0 }, 0x1A9A }, // 106: 2.05 s, 32 ms
    { "Plates: Old Plate ", "Old Plate",                           {  36,  20,  10,   8,   9,   3,  39,  13,  25,  14,   8,  12,   4,  46,  27, 0x02,   0,   0,   1,   0 }, 0x67F3 }, // 107: 2.00 s, 20 ms
    { "Plates: Rich Plate ", "Rich Plate",                         {  45,  20,  13,   9,  10,   3,  47,  14,  25,  17,   7,  10,   4,  41,  24, 0x02,   0,   0,   1,   0 }, 0xD204 }, // 108: 2.45 s, 26 ms
    { "Plates: Gold Plate ", "Gold Plate",                         {  34,  20,  11,   8,   9,   1,  47,  14,  26,  15,   8,   9,   3,  44,   1, 0x02,   0,   0,   1,   0 }, 0xBC57 }, // 109: 1.90 s, 22 ms
    { "Plates: Dense Plate ", "Dense Plate",                       {  38,  17,   9,  10,  10,   2,  42,  13,  26,  16,   6,   9,   5,  43,   7, 0x02,   0,   0,   1,   0 }, 0x8866 }, // 110: 2.10 s, 18 ms
    { "Plates: Silver Plate ", "Silver Plate",                     {  37,  17,  14,   8,   9,   2,  54,  15,  24,  15,   9,   9,   4,  40,   4, 0x02,   0,   0,   1,   0 }, 0x47D0 }, // 111: 2.05 s, 28 ms
    { "Plates: Percussion ", "Percussion",                         {  33,  20,   4,  10,   9,   1,  47,  14,  24,  13,   8,   8,   5,  47,   0, 0x02,   0,   0,   1,   0 }, 0x8FAE }, // 112: 1.85 s, 8 ms
    { "Plates: Echo Plate ", "Echo Plate",                         {  32,  17,  14,   9,   9,   2,  43,  14,  26,  14,   8,  10,   5,  39,  26, 0x02,  10,  19,   1,   1 }, 0xEEAC }, // 113: 1.80 s, 28 ms, delay 252 ms
    { "Plates: CD Plate A ", "CD Plate A",                         {  40,  15,   9,   9,   8,  11,  48,  13,  26,  12,   8,  11,   2,  44,  26, 0x02,   0,   0,   1,   0 }, 0x5BB7 }, // 114: 2.20 s, 18 ms
    { "Plates: CD Plate B ", "CD Plate B",                         {  30,  19,  12,   8,   9,   2,  43,  13,  26,  16,   9,   9,   4,  46,  22, 0x02,   0,   0,   1,   0 }, 0x37B3 }, // 115: 1.70 s, 24 ms
    { "Plates: Large Plate ", "Large Plate",                       {  40,  21,  16,   9,   9,   2,  48,  14,  26,  15,  10,  11,   4,  43,  18, 0x02,   0,   0,   1,   0 }, 0xDEC2 }, // 116: 2.20 s, 32 ms
    { "Plates: Small Plate ", "Small Plate",                       {  20,  12,   5,   8,   8,   2,  48,  15,  25,  12,   6,  12,   4,  48,   3, 0x02,   0,   0,   1,   0 }, 0x548C }, // 117: 1.20 s, 10 ms
    { "Plates: Fat Plate ", "Fat Plate",                           {  36,  19,   6,   8,   9,   2,  42,  13,  25,  18,   7,  13,   3,  40,  24, 0x02,   0,   0,   1,   0 }, 0x11CD }, // 118: 2.00 s, 12 ms
    { "Plates: Crystal Plate ", "Crystal Plate",                   {  29,  16,  11,   8,   9,   1,  58,  16,  30,  12,   9,  12,   5,  44,  20, 0x02,   0,   0,   1,   0 }, 0xA811 }, // 119: 1.65 s, 22 ms
    { "Plates: Sun Plate A ", "Sun Plate A",                       {  42,  20,  14,   8,   8,   2,  47,  15,  24,  14,   7,  10,   5,  48,   4, 0x02,   0,   0,   1,   0 }, 0xB3D2 }, // 120: 2.30 s, 28 ms
    { "Plates: Sun Plate B ", "Sun Plate B",                       {  39,  16,   8,   9,   9,   3,  49,  13,  26,  13,   6,   8,   4,  43,  19, 0x02,   0,   0,   1,   0 }, 0x5214 }, // 121: 2.15 s, 16 ms
    { "Plates: Sun Plate C ", "Sun Plate C",                       {  40,  17,   6,   8,   8,   2,  43,  14,  25,  14,   6,   9,   5,  44,  15, 0x02,   0,   0,   1,   0 }, 0xB8C6 }, // 122: 2.20 s, 12 ms
    { "Plates: Vocal Plate B ", "Vocal Plate B",                   {  45,  17,  19,   9,   9,   2,  43,  13,  24,  13,   7,  10,   3,  46,  29, 0x02,   0,   0,   1,   0 }, 0x0191 }, // 123: 2.45 s, 38 ms
    { "Plates: Repro Plate ", "Repro Plate",                       {  34,  18,   6,   8,   8,   3,  43,  12,  24,  12,   9,  11,   4,  42,  28, 0x02,   0,   0,   1,   0 }, 0x1330 }, // 124: 1.90 s, 12 ms
    { "Plates 2: Plate A ", "Plate A",                             {  38,  16,   9,   9,   8,   3,  42,  13,  25,  15,   8,   9,   4,  44,  27, 0x12,   0,   0,   7,   0 }, 0xE7FE }, // 125: 2.10 s, 18 ms
    { "Plates 2: Small Plate ", "Small Plate",                     {  30,  12,   0,   8,   8,   3,  44,  14,  24,  13,   8,   9,   4,  39,  16, 0x12,   0,   0,   7,   0 }, 0xE9B6 }, // 126: 1.70 s, 0 ms
    { "Plates 2: Snare Plate ", "Snare Plate",                     {  31,  20,   6,   9,  10,   1,  48,  13,  25,  13,   9,  10,   4,  41,  26, 0x12,   0,   0,   7,   0 }, 0xE379 }, // 127: 1.75 s, 12 ms
    { "Plates 2: Dark Plate ", "Dark Plate",                       {  43,  16,  12,   9,   9,   2,  38,  11,  22,  13,   9,  11,   6,  46,  23, 0x12,   0,   0,   7,   0 }, 0x7863 }, // 128: 2.35 s, 24 ms
    { "Plates 2: Rich Plate A ", "Rich Plate A",                   {  36,  19,  14,   8,   9,   2,  45,  14,  26,  14,   8,  10,   3,  46,   2, 0x12,   0,   0,   7,   0 }, 0x29BB }, // 129: 2.00 s, 28 ms
    { "Plates 2: Rich Plate B ", "Rich Plate B",                   {  35,  15,   6,   8,   9,   2,  47,  13,  24,  16,   6,   9,   5,  41,  12, 0x12,   0,   0,   7,   0 }, 0xD56A }, // 130: 1.95 s, 12 ms
    { "Plates 2: Thin Plate ", "Thin Plate",                       {  31,  16,  15,   9,   8,   1,  52,  15,  25,  15,  10,  10,   3,  48,  28, 0x12,   0,   0,   7,   0 }, 0x56BA }, // 131: 1.75 s, 30 ms
    { "Plates 2: Vocal Plate A ", "Vocal Plate A",                 {  36,  20,  15,   9,   8,   1,  45,  14,  26,  13,   9,   8,   3,  47,   6, 0x12,   0,   0,   7,   0 }, 0x484C }, // 132: 2.00 s, 30 ms
    { "Plates 2: Vocal Plate B ", "Vocal Plate B",                 {  46,  20,  16,  10,   8,   2,  44,  14,  24,  14,   6,  10,   6,  44,  31, 0x12,   0,   0,   7,   0 }, 0xF2F1 }, // 133: 2.50 s, 32 ms
    { "Plates 2: Drum Plate ", "Drum Plate",                       {  38,  20,   7,   9,   9,   1,  43,  13,  24,  14,   8,   8,   5,  44,  23, 0x12,   0,   0,   7,   0 }, 0x37D2 }, // 134: 2.10 s, 14 ms
    { "Plates 2: Large Plate ", "Large Plate",                     {  46,  20,  11,   9,   9,   2,  45,  15,  26,  13,   6,  12,   3,  46,   0, 0x12,   0,   0,   7,   0 }, 0x3E78 }, // 135: 2.50 s, 22 ms
    { "Plates 2: Fat Plate ", "Fat Plate",                         {  40,  19,   9,   8,   9,   1,  45,  13,  26,  17,   8,  14,   3,  43,   6, 0x12,   0,   0,   7,   0 }, 0x54CA }, // 136: 2.20 s, 18 ms
    { "Plates 2: Alpha Plate ", "Alpha Plate",                     {  46,  20,  12,   9,   8,   2,  44,  13,  24,  13,   7,  11,   2,  43,  12, 0x12,   0,   0,   7,   0 }, 0xE84C }, // 137: 2.50 s, 24 ms
    { "Plates 2: Vocal Shimmer ", "Vocal Shimmer",                 {  36,  19,  19,   9,   8,   8,  54,  13,  24,  15,   9,  11,   4,  46,  14, 0x12,   6,  40,   7,   4 }, 0xADEA }, // 138: 2.00 s, 38 ms, delay 420 ms
    { "Rooms: Studio A ", "Studio A",                              {   7,  13,   3,   5,   6,   2,  35,  11,  22,  17,   6,  14,  27,  35,  24, 0x02,   0,   0,   2,   0 }, 0x13BE }, // 139: 0.55 s, 6 ms
    { "Rooms: Studio B Close ", "Studio B Close",                  {   4,   8,   1,   6,   5,   2,  33,  11,  21,  17,   8,  12,  26,  38,  14, 0x02,   0,   0,   2,   0 }, 0xCBF8 }, // 140: 0.40 s, 2 ms
    { "Rooms: Studio B Far ", "Studio B Far",                      {  12,   9,   8,   5,   5,   3,  34,  10,  22,  17,   8,  14,  24,  40,  11, 0x02,   0,   0,   2,   0 }, 0x973A }, // 141: 0.80 s, 16 ms
    { "Rooms: Studio C ", "Studio C",                              {  13,  11,   4,   5,   6,   2,  37,  11,  22,  17,   7,  10,  25,  37,  27, 0x02,   0,   0,   2,   0 }, 0xC7F8 }, // 142: 0.85 s, 8 ms
    { "Rooms: Studio D ", "Studio D",                              {   8,   9,   3,   7,   7,   1,  34,  12,  22,  17,   8,  12,  27,  42,   3, 0x02,   0,   0,   2,   0 }, 0xFFA5 }, // 143: 0.60 s, 6 ms
    { "Rooms: Studio E ", "Studio E",                              {  14,  12,   3,   6,   7,   3,  38,  11,  23,  20,   9,  11,  27,  33,   5, 0x02,   0,   0,   2,   0 }, 0xC6C1 }, // 144: 0.90 s, 6 ms
    { "Rooms: Deep Stone ", "Deep Stone",                          {  18,   9,   5,   6,   5,   2,  35,  13,  23,  20,   9,  15,  25,  35,   2, 0x02,   0,   0,   2,   0 }, 0x404E }, // 145: 1.10 s, 10 ms
    { "Rooms: Music Room ", "Music Room",                          {  13,  13,   5,   7,   5,   2,  34,  12,  23,  16,   6,  13,  26,  42,  12, 0x02,   0,   0,   2,   0 }, 0x5B9F }, // 146: 0.85 s, 10 ms
    { "Rooms: Heavy Room ", "Heavy Room",                          {  12,  11,   3,   5,   8,   2,  40,  11,  23,  19,   8,  10,  26,  41,  15, 0x02,   0,   0,   2,   0 }, 0x700D }, // 147: 0.80 s, 6 ms
    { "Rooms: Large Wooden ", "Large Wooden",                      {  18,  16,   4,   7,   6,   3,  31,  11,  23,  17,   6,  12,  24,  39,  16, 0x02,   0,   0,   2,   0 }, 0x2E80 }, // 148: 1.10 s, 8 ms
    { "Rooms: Small Wooden ", "Small Wooden",                      {   4,   7,   1,   6,   7,   3,  31,   9,  22,  18,   8,  10,  29,  37,  27, 0x02,   0,   0,   2,   0 }, 0xB750 }, // 149: 0.40 s, 2 ms
    { "Rooms: Large Tiled ", "Large Tiled",                        {  15,  12,   5,   5,   6,   2,  44,  12,  23,  19,   7,  11,  27,  33,   2, 0x02,   0,   0,   2,   0 }, 0x6C68 }, // 150: 0.95 s, 10 ms
    { "Rooms: Medium Tiled ", "Medium Tiled",                      {  10,   8,   2,   6,   5,   1,  43,  14,  21,  19,   6,  12,  26,  42,  27, 0x02,   0,   0,   2,   0 }, 0xDD03 }, // 151: 0.70 s, 4 ms
    { "Rooms: Small Tiled ", "Small Tiled",                        {   8,   8,   2,   4,   5,   1,  39,  12,  24,  17,   9,  12,  28,  35,  16, 0x02,   0,   0,   2,   0 }, 0x096A }, // 152: 0.60 s, 4 ms
    { "Rooms: Drum & Chamber ", "Drum & Chamber",                  {   8,   9,   4,   6,   7,  11,  35,  11,  22,  19,   9,  12,  27,  40,   2, 0x02,   0,   0,   2,   0 }, 0xEA9C }, // 153: 0.60 s, 8 ms
    { "Rooms: Brellix Room ", "Brellix Room",                      {  10,   8,   5,   6,   7,   2,  40,  10,  23,  16,   9,  11,  26,  42,   5, 0x02,   0,   0,   2,   0 }, 0x495E }, // 154: 0.70 s, 10 ms
    { "Rooms: Small Vox Room ", "Small Vox Room",                  {   7,   5,   5,   8,   6,   1,  36,  10,  22,  20,   9,  13,  25,  37,  25, 0x02,   0,   0,   2,   0 }, 0xFD64 }, // 155: 0.55 s, 10 ms
    { "Rooms: Glass Room ", "Glass Room",                          {  13,   8,   5,   7,   6,   2,  45,  14,  23,  19,   6,  11,  26,  70,  12, 0x02,   0,   0,   2,   0 }, 0xE183 }, // 156: 0.85 s, 10 ms
    { "Rooms: Percussion ", "Percussion",                          {   2,   9,   1,   7,   7,   2,  38,  10,  23,  20,   9,  13,  25,  38,  20, 0x02,   0,   0,   2,   0 }, 0x2CCC }, // 157: 0.30 s, 2 ms
    { "Rooms: Marble Foyer ", "Marble Foyer",                      {   8,   8,   4,   6,   5,   2,  45,  13,  22,  17,   7,  14,  23,  37,  18, 0x02,   0,   0,   2,   0 }, 0x9DC1 }, // 158: 0.60 s, 8 ms
    { "Rooms: Large Q room ", "Large Q Room",                      {  17,  16,   4,   5,   6,   1,  33,  11,  23,  19,   8,  11,  24,  41,   0, 0x02,   0,   0,   2,   0 }, 0x61B3 }, // 159: 1.05 s, 8 ms
    { "Rooms: Small Q Room ", "Small Q Room",                      {   2,   6,   0,   6,   7,   3,  36,  11,  22,  17,   8,  12,  29,  37,   7, 0x02,   0,   0,   2,   0 }, 0x6AFF }, // 160: 0.30 s, 0 ms
    { "Rooms: Large Red Room ", "Large Red Room",                  {  16,  16,   6,   7,   5,   2,  37,  10,  23,  17,   7,  13,  23,  36,  14, 0x02,   0,   0,   2,   0 }, 0x1C3C }, // 161: 1.00 s, 12 ms
    { "Rooms: Red Room ", "Red Room",                              {   8,   8,   6,   7,   6,   3,  34,  10,  24,  19,   6,  11,  23,  36,  26, 0x02,   0,   0,   2,   0 }, 0x4DDF }, // 162: 0.60 s, 12 ms
    { "Rooms: Blue Room ", "Blue Room",                            {   8,  12,   3,   5,   5,   1,  40,  10,  23,  17,   9,  10,  23,  39,  14, 0x02,   0,   0,   2,   0 }, 0x26CB }, // 163: 0.60 s, 6 ms
    { "Rooms: Large Room ", "Large Room",                          {  16,  16,   4,   5,   6,   2,  39,  10,  21,  17,   7,  11,  25,  39,  12, 0x02,   0,   0,   2,   0 }, 0x0E75 }, // 164: 1.00 s, 8 ms
    { "Rooms: Small Room ", "Small Room",                          {   7,   7,   0,   6,   6,   2,  37,  12,  23,  18,   7,  13,  29,  39,  19, 0x02,   0,   0,   2,   0 }, 0x1F3D }, // 165: 0.55 s, 0 ms
    { "Rooms: Front Room ", "Front Room",                          {  13,  12,   0,   6,   6,   2,  35,  12,  22,  18,   9,  11,  26,  41,   3, 0x02,   0,   0,   2,   0 }, 0xF773 }, // 166: 0.85 s, 0 ms
    { "Rooms: Center Room ", "Center Room",                        {  11,   9,   5,   6,   6,   2,  39,  12,  23,  20,   8,  12,  23,  40,   8, 0x02,   0,   0,   2,   0 }, 0x99B1 }, // 167: 0.75 s, 10 ms
    { "Rooms: Back Room ", "Back Room",                            {  10,   8,   8,   6,   7,   3,  35,  11,  23,  19,   8,  10,  22,  33,  28, 0x02,   0,   0,   2,   0 }, 0x47A1 }, // 168: 0.70 s, 16 ms
    { "Rooms: Studio K ", "Studio K",                              {   7,   8,   4,   7,   7,   2,  41,  10,  24,  18,   6,  12,  23,  42,  10, 0x02,   0,   0,   2,   0 }, 0x1C2D }, // 169: 0.55 s, 8 ms
    { "Rooms: Yorvs Room ", "Yorvs Room",                          {   6,   9,   3,   5,   6,   1,  38,  11,  23,  17,   7,  12,  26,  43,  24, 0x02,   0,   0,   2,   0 }, 0xDD60 }, // 170: 0.50 s, 6 ms
    { "Rooms: Corn Room ", "Corn Room",                            {  12,  11,   3,   7,   6,   2,  34,  11,  22,  17,   8,  13,  27,  36,  27, 0x02,   0,   0,   2,   0 }, 0x8A82 }, // 171: 0.80 s, 6 ms
    { "Rooms: Oakland Room ", "Oakland Room",                      {  12,  11,   2,   7,   5,   1,  35,  11,  24,  19,   6,  12,  27,  39,   9, 0x02,   0,   0,   2,   0 }, 0x131F }, // 172: 0.80 s, 4 ms
    { "Rooms: SF Perf Room ", "SF Perf Room",                      {  12,  10,   4,   6,   6,   2,  37,  12,  24,  17,   8,  11,  27,  43,  12, 0x02,   0,   0,   2,   0 }, 0x7B78 }, // 173: 0.80 s, 8 ms
    { "Rooms: Long Wood Room ", "Long Wood Room",                  {  14,   8,   6,   5,   6,   3,  37,  12,  23,  17,   8,  14,  24,  38,   1, 0x02,   0,   0,   2,   0 }, 0xC10D }, // 174: 0.90 s, 12 ms
    { "Rooms 2: Music Club ", "Music Club",                        {   7,  10,   4,   7,   6,   2,  38,  11,  23,  18,   9,  13,  26,  40,  13, 0x12,   0,   0,   8,   0 }, 0xE9A1 }, // 175: 0.55 s, 8 ms
    { "Rooms 2: Large Room ", "Large Room",                        {  15,  15,   5,   5,   6,   3,  34,  12,  22,  17,   6,  13,  23,  43,   3, 0x12,   0,   0,   8,   0 }, 0x8B76 }, // 176: 0.95 s, 10 ms
    { "Rooms 2: Med Room ", "Med Room",                            {  12,  10,   5,   5,   6,   3,  35,  12,  22,  18,   9,  10,  26,  43,  19, 0x12,   0,   0,   8,   0 }, 0x44C7 }, // 177: 0.80 s, 10 ms
    { "Rooms 2: Small Room ", "Small Room",                        {   2,   5,   0,   6,   7,   2,  38,  10,  23,  19,   7,  10,  29,  42,  22, 0x12,   0,   0,   8,   0 }, 0x1D7B }, // 178: 0.30 s, 0 ms
    { "Rooms 2: Lg Wood Room  ", "Lg Wood Room",                   {  12,  16,   4,   5,   6,   1,  33,  11,  22,  16,   9,  11,  26,  43,   0, 0x12,   0,   0,   8,   0 }, 0xD990 }, // 179: 0.80 s, 8 ms
    { "Rooms 2: Sm Wood Room ", "Sm Wood Room",                    {   3,   8,   5,   6,   7,   2,  32,   9,  22,  17,   6,  11,  27,  37,  15, 0x12,   0,   0,   8,   0 }, 0xB696 }, // 180: 0.35 s, 10 ms
    { "Rooms 2: Large Chamber ", "Large Chamber",                  {  14,  16,   6,   7,   6,   2,  35,  11,  22,  19,   7,  10,  26,  38,  18, 0x12,   0,   0,   8,   0 }, 0xD4A3 }, // 181: 0.90 s, 12 ms
    { "Rooms 2: Small Chamber ", "Small Chamber",                  {   7,   5,   0,   5,   6,   3,  39,  11,  23,  18,   9,  10,  28,  43,  17, 0x12,   0,   0,   8,   0 }, 0x69BA }, // 182: 0.55 s, 0 ms
    { "Rooms 2: Bright Chamber ", "Bright Chamber",                {   8,  11,   3,   6,   7,   1,  45,  12,  25,  16,   9,  14,  24,  35,  13, 0x12,   0,   0,   8,   0 }, 0xAF7B }, // 183: 0.60 s, 6 ms
    { "Rooms 2: Tiled Room ", "Tiled Room",                        {   8,  13,   2,   6,   5,   2,  43,  12,  23,  19,   7,  11,  24,  39,   5, 0x12,   0,   0,   8,   0 }, 0x6109 }, // 184: 0.60 s, 4 ms
    { "Rooms 2: Fat Chamber ", "Fat Chamber",                      {  13,   9,   5,   7,   7,   3,  34,  10,  23,  21,   7,  14,  24,  37,   7, 0x12,   0,   0,   8,   0 }, 0x0F4B }, // 185: 0.85 s, 10 ms
    { "Rooms 2: Studio 1 ", "Studio 1",                            {  10,  12,   2,   6,   6,   2,  36,  12,  23,  18,   6,  11,  24,  41,   1, 0x12,   0,   0,   8,   0 }, 0xAF1D }, // 186: 0.70 s, 4 ms
    { "Rooms 2: Studio 2 ", "Studio 2",                            {   9,   9,   3,   6,   6,   2,  37,  12,  23,  20,   9,  12,  23,  43,  25, 0x12,   0,   0,   8,   0 }, 0xC240 }, // 187: 0.65 s, 6 ms
    { "Rooms 2: Studio 3 ", "Studio 3",                            {   7,  10,   4,   7,   6,   3,  38,  10,  22,  16,   7,  14,  25,  40,   2, 0x12,   0,   0,   8,   0 }, 0x6344 }, // 188: 0.55 s, 8 ms
    { "Rooms 2: Studio 4 ", "Studio 4",                            {   7,  12,   4,   6,   5,   2,  39,  12,  24,  16,   6,  13,  24,  34,  21, 0x12,   0,   0,   8,   0 }, 0xCBB4 }, // 189: 0.55 s, 8 ms
    { "Rooms 2: Guitar Room ", "Guitar Room",                      {  13,  12,   6,   6,   6,   2,  39,  10,  23,  19,   7,  12,  27,  41,  25, 0x12,   0,   0,   8,   0 }, 0xEB83 }, // 190: 0.85 s, 12 ms
    { "Rooms 2: Marble Room ", "Marble Room",                      {  13,  12,   3,   4,   6,   2,  40,  12,  22,  17,   9,  10,  24,  37,  24, 0x12,   0,   0,   8,   0 }, 0xC14C }, // 191: 0.85 s, 6 ms
    { "Rooms 2: Deep Chamber ", "Deep Chamber",                    {  14,   8,   2,   6,   6,   2,  34,  11,  22,  19,   8,  15,  25,  44,  23, 0x12,   0,   0,   8,   0 }, 0xF8EC }, // 192: 0.90 s, 4 ms
    { "Rooms 2: Dark Chamber ", "Dark Chamber",                    {  11,  11,   6,   6,   5,   1,  29,   8,  21,  16,   9,  10,  27,  38,  16, 0x12,   0,   0,   8,   0 }, 0xA3C2 }, // 193: 0.75 s, 12 ms
    { "Rooms 2: Vocal Chamber ", "Vocal Chamber",                  {  11,  12,   6,   8,   7,   2,  40,  10,  23,  17,   6,  13,  23,  39,   8, 0x12,   0,   0,   8,   0 }, 0x99A4 }, // 194: 0.75 s, 12 ms
    { "Rooms 2: Wide Room ", "Wide Room",                          {  11,  14,   5,   7,   6,   3,  37,  12,  22,  18,   6,  13,  25,  35,  30, 0x12,   0,   0,   8,   0 }, 0xD3C5 }, // 195: 0.75 s, 10 ms
    { "Rooms 2: Lush Room ", "Lush Room",                          {  15,   8,   4,   7,   5,   5,  35,  11,  21,  17,   9,  10,  26,  38,  28, 0x12,   0,   0,   8,   0 }, 0xDED7 }, // 196: 0.95 s, 8 ms
    { "Spaces: North Church ", "North Church",                     {  82,  27,  22,   7,   7,   1,  27,   7,  18,  27,   7,  17,  15,  27,   7, 0x02,   0,   0,   5,   0 }, 0xB9E7 }, // 197: 5.60 s, 48 ms
    { "Spaces: East Church ", "East Church",                       {  76,  26,  22,   7,   7,   1,  30,   5,  19,  25,   8,  17,  16,  25,   9, 0x02,   0,   0,   5,   0 }, 0xABD1 }, // 198: 5.00 s, 48 ms
    { "Spaces: South Church ", "South Church",                     {  84,  26,  18,   8,   8,   1,  26,   7,  20,  24,   6,  17,  16,  28,  28, 0x02,   0,   0,   5,   0 }, 0xEFA8 }, // 199: 5.80 s, 36 ms
    { "Spaces: West Church ", "West Church",                       {  75,  27,  20,   8,   8,   3,  28,   6,  17,  25,   5,  18,  12,  23,   5, 0x02,   0,   0,   5,   0 }, 0x176B }, // 200: 4.90 s, 40 ms
    { "Spaces: Cinema Room ", "Cinema Room",                       {  12,   9,   2,   6,   5,   3,  37,  11,  22,  19,   9,  11,  25,  35,  26, 0x02,   0,   0,   5,   0 }, 0x70AB }, // 201: 0.80 s, 4 ms
    { "Spaces: Scoring Stage ", "Scoring Stage",                   {  38,  23,  13,   7,   8,   1,  31,   7,  21,  23,   7,  14,  15,  26,  25, 0x02,   0,   0,   5,   0 }, 0xF637 }, // 202: 2.10 s, 26 ms
    { "Spaces: Bath house ", "Bath House",                         {  58,  24,  20,   5,   6,   3,  29,   8,  20,  26,   5,  14,  13,  27,  10, 0x02,   0,   0,   5,   0 }, 0xFB62 }, // 203: 3.20 s, 40 ms
    { "Spaces: Car Park ", "Car Park",                             {   7,   6,   3,   5,   5,   3,  27,   8,  21,  18,   6,  10,  28,  28,   8, 0x02,   0,   0,   5,   0 }, 0x3C30 }, // 204: 0.55 s, 6 ms
    { "Spaces: Arena ", "Arena",                                   {  66,  27,  20,   7,   5,   2,  28,   7,  19,  22,   8,  14,  15,  25,   1, 0x02,   5,  25,   5,   0 }, 0x5949 }, // 205: 4.00 s, 40 ms, delay 300 ms
    { "Spaces: Redwood Valley ", "Redwood Valley",                 {  58,  27,  22,   6,   6,   2,  30,   8,  21,  24,   8,  15,  16,  24,   1, 0x02,   8,  65,   5,   2 }, 0xA797 }, // 206: 3.20 s, 48 ms, delay 620 ms
    { "Spaces: Tanglewood ", "Tanglewood",                         {  63,  25,  21,   6,   5,   1,  30,   7,  18,  27,   7,  14,  15,  30,  14, 0x02,   4,  20,   5,   1 }, 0x7521 }, // 207: 3.70 s, 44 ms, delay 260 ms
    { "Spaces: Academy Yard ", "Academy Yard",                     {  65,  24,  22,   5,   6,   1,  27,   7,  22,  26,   8,  15,  17,  25,  15, 0x02,   6,  10,   5,   0 }, 0xF79F }, // 208: 3.90 s, 48 ms, delay 180 ms
    { "Spaces: Hillside ", "Hillside",                             {  65,  27,  24,   6,   7,   2,  29,   6,  21,  27,   7,  15,  16,  28,  12, 0x02,   9,  55,   5,   0 }, 0x78E7 }, // 209: 3.90 s, 56 ms, delay 540 ms
    { "Spaces: Cavern ", "Cavern",                                 {  61,  25,  20,   6,   6,   3,  32,   6,  20,  23,   6,  16,  15,  29,  19, 0x02,   6,  15,   5,   0 }, 0x4570 }, // 210: 3.50 s, 40 ms, delay 220 ms
    { "Spaces: Stone Quarry ", "Stone Quarry",                     {  68,  24,  22,   6,   6,   2,  33,   9,  21,  26,   7,  14,  15,  28,  12, 0x02,  10,  45,   5,   0 }, 0xEE74 }, // 211: 4.20 s, 48 ms, delay 460 ms
    { "Spaces: Europa ", "Europa",                                 { 131,  30,   0,   4,   6,  11,  27,   0,  23,  38,   0,  14,   8,   1,  19, 0x02,   0,   0,   5,   0 }, 0xDAC5 }, // 212: 25.00 s, 0 ms
    { "Spaces: Gated Space ", "Gated Space",                       {   6,   7,   3,   2,   2,   1,  33,   1,   6,   2,   2,   4,   2,  28,   6, 0x02,   0,   0,   5,   0 }, 0x565E }, // 213: 0.50 s, 6 ms
    { "Spaces: Reflect Chapel ", "Reflect Chapel",                 {  75,  28,  21,   7,   7,   2,  29,   6,  18,  25,   7,  17,  13,  24,  16, 0x02,   5,  17,   5,   0 }, 0x43DF }, // 214: 4.90 s, 44 ms, delay 236 ms
    { "Spaces: Reflect Church ", "Reflect Church",                 {  81,  28,  18,   8,   7,   3,  27,   6,  20,  27,   6,  16,  14,  26,   4, 0x02,   5,  22,   5,   0 }, 0x4F58 }, // 215: 5.50 s, 36 ms, delay 276 ms
    { "Spaces 2: Open Space ", "Open Space",                       {  60,  27,  21,   6,   5,   2,  31,   8,  20,  24,   7,  15,  15,  24,  10, 0x12,   3,  50,   9,   0 }, 0x18AA }, // 216: 3.40 s, 44 ms, delay 500 ms
    { "Spaces 2: Med Space ", "Med Space",                         {  62,  24,  18,   5,   5,   3,  31,   6,  19,  23,   7,  16,  15,  25,  24, 0x12,   0,   0,   9,   0 }, 0x2D7C }, // 217: 3.60 s, 36 ms
    { "Spaces 2: Small Space ", "Small Space",                     {  54,  20,   8,   6,   7,   2,  33,   8,  19,  25,   5,  15,  15,  30,   1, 0x12,   0,   0,   9,   0 }, 0x0337 }, // 218: 2.90 s, 16 ms
    { "Spaces 2: Vox Ambience ", "Vox Ambience",                   {  13,  11,   8,   5,   5,   3,  34,  10,  22,  20,   8,  12,  27,  30,  24, 0x12,   0,   0,   9,   0 }, 0x9A9B }, // 219: 0.85 s, 16 ms
    { "Spaces 2: Big Bottom ", "Big Bottom",                       {  71,  27,  23,   6,   5,   2,  32,   6,  20,  30,  24,  20,  12,  27,  27, 0x12,   0,   0,   9,   0 }, 0x563E }, // 220: 4.50 s, 52 ms
    { "Spaces 2: Cathedral ", "Cathedral",                         {  91,  30,  17,   7,   7,   2,  29,   7,  18,  27,   8,  17,  15,  25,   3, 0x12,   0,   0,   9,   0 }, 0x4E25 }, // 221: 7.00 s, 34 ms
    { "Spaces 2: Grand Stage ", "Grand Stage",                     {  59,  28,  19,   8,   7,   2,  35,   7,  21,  23,   6,  14,  16,  29,  20, 0x12,   0,   0,   9,   0 }, 0x9D57 }, // 222: 3.30 s, 38 ms
    { "Spaces 2: Lush Church ", "Lush Church",                     {  87,  27,  19,   8,   8,   4,  28,   7,  17,  26,   6,  17,  14,  23,  31, 0x12,   0,   0,   9,   0 }, 0x2D60 }, // 223: 6.20 s, 38 ms
    { "Spaces 2: Grand Church ", "Grand Church",                   {  88,  28,  22,   7,   8,   1,  26,   6,  19,  26,   7,  17,  15,  26,  11, 0x12,   0,   0,   9,   0 }, 0x2B50 }, // 224: 6.40 s, 48 ms
    { "Spaces 2: Concert Wave ", "Concert Wave",                   {  45,  22,  14,   7,   8,   6,  35,   8,  21,  21,   9,  15,  18,  30,  16, 0x12,   4,  37,   9,   2 }, 0x0035 }, // 225: 2.45 s, 28 ms, delay 396 ms
    { "Spaces 2: Long Vox Space ", "Long Vox Space",               {  76,  23,  64,   7,   6,   2,  31,   7,  21,  25,   7,  16,  13,  25,  18, 0x12,   5,  30,   9,   1 }, 0xA995 }, // 226: 5.00 s, 332 ms, delay 340 ms
    { "Spaces 2: Dark Warm Room ", "Dark Warm Room",               {   8,   8,   3,   6,   7,   1,  29,   8,  20,  19,   7,  14,  26,  43,  10, 0x12,   0,   0,   9,   0 }, 0x99E1 }, // 227: 0.60 s, 6 ms
    { "Spaces 2: Live Room ", "Live Room",                         {  13,  10,   4,   6,   5,   1,  37,  12,  22,  17,   8,  12,  29,  36,   6, 0x12,   0,   0,   9,   0 }, 0xBF5E }, // 228: 0.85 s, 8 ms
    { "Spaces 2: Shimmering Sky ", "Shimmering Sky",               {  76,  24,  23,   7,   7,   9,  36,   6,  21,  25,   8,  14,  14,  29,   5, 0x12,   8,  50,   9,   9 }, 0x0641 }, // 229: 5.00 s, 52 ms, delay 500 ms
    { "Spaces 2: Oak Ballroom ", "Oak Ballroom",                   {  41,  25,  13,   7,   8,   2,  33,   7,  21,  21,   8,  16,  17,  30,  15, 0x12,   0,   0,   9,   0 }, 0xBA42 }, // 230: 2.25 s, 26 ms
    { "Spaces 2: lce House ", "Ice House",                         {   7,  11,   2,   6,   6,   2,  39,  12,  23,  18,   7,  12,  24,  40,  25, 0x12,   0,   0,   9,   0 }, 0x0884 }, // 231: 0.55 s, 4 ms
    { "Spaces 2: lce Beads ", "Ice Beads",                         {  53,  24,  21,   6,   7,   2,  28,   6,  22,  22,   6,  15,  11,  25,  27, 0x12,   0,   0,   9,   0 }, 0xDE88 }, // 232: 2.85 s, 44 ms
    { "Spaces 2: Music Forest ", "Music Forest",                   {  54,  25,  24,   6,   6,   6,  27,   7,  21,  23,   8,  14,  13,  30,   9, 0x12,   7,  35,   9,   3 }, 0x5C57 }, // 233: 2.90 s, 56 ms, delay 380 ms
    { "Spaces 2: Waving Bloom ", "Waving Bloom",                   {  84,  30,  52,   0,   0,   1,  18,   0,  16,  16,   4,   0,  25,  30,  31, 0x12,  15,  85,   9,   0 }, 0x6ACE }, // 234: 5.80 s, 236 ms, delay 780 ms
    { "Spaces 2: Brick Chamber ", "Brick Chamber",                 {  25,  14,   8,   6,   7,   1,  32,   8,  22,  20,   9,  13,  23,  34,  10, 0x12,   0,   0,   9,   0 }, 0x7B04 }, // 235: 1.45 s, 16 ms
};
} // namespace

// The count is taken from the array itself, 236 for rows 0 to 235, so added or removed rows are
// picked up; this works only while rows is a true array, not a pointer. Row order must match the
// flat order of bricM7ProgramNames, bank by bank: Chambers start at row 15, Halls at 37. Pair rows
// by index, not by text, since the two name columns can differ, as in row 159 ("Large Q room",
// "Large Q Room"). BNK is not the position in bricM7Banks either: Ambience is entry 0 there but
// carries 4.
const std::vector<BricM7Program> bricM7Programs = bricM7MakePrograms (rows, sizeof (rows) / sizeof (rows[0]));
} // namespace rkw
