// The loader: the program started with its WebAssembly from the page itself
// (a data block of base64 of its gzip form, which keeps the page small),
// never from a request.
var Module = {
  instantiateWasm(imports, done) {
    const packed = Uint8Array.from(atob(document.getElementById('ProgramWasm').textContent.trim()),
                                   (c) => c.charCodeAt(0));
    new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => done(result.instance, result.module),
              (error) => console.error('the program could not start: ' + error));
    return {};
  },
  printErr: (text) => console.error(text),
};
