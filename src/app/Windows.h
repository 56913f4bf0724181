#pragma once
// The program's eleven windows, created once in a fixed order and kept to the end.
void CreateWindows();
// Runs each window's FormDestroy, then deletes them all.
void DestroyWindows();
