#pragma once

// Registers the host's automation classes with the ProgID registry:
// "DravelCoreData.DravelCoreData" and "KestorLibrary.KestorLibrary". Tests
// and the host application call it once at start-up; calling it again does
// no harm.
namespace corvimo::host {

void RegisterHostClasses();

}  // namespace corvimo::host
