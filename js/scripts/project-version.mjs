// The project's version, kept in one place: project(... VERSION X.Y.Z ...) in CMakeLists.txt.
export function projectVersion(cmakeLists) {
  const match = /^project\(\s*\w+\s+VERSION\s+(\d+\.\d+\.\d+)\b/m.exec(cmakeLists);
  if (!match) throw new Error("CMakeLists.txt: no project(NAME VERSION X.Y.Z ...) line");
  return match[1];
}
