# Writes a C++ file that holds the bytes of INPUT as the array NAME (and
# NAME + "Size"), in namespace NAMESPACE: a catalogue built into the program.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${bytes}")
file(WRITE ${OUTPUT}
  "#include <cstddef>\nnamespace ${NAMESPACE} {\n"
  "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}Size;\n"
  "const unsigned char ${NAME}[] = {${array}};\n"
  "const std::size_t ${NAME}Size = ${size};\n}\n")
