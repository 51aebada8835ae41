// The loader: the program started with its WebAssembly from the page itself
// (a data block of base64 of its gzip form, which keeps the page small),
// never from a request. It runs right after that block, before the browser
// reads the rest of the page: the WebAssembly is unpacked and compiled while
// the captions' font, the page's script and the program's script are read,
// and the program's script, when it starts, only has to instantiate it.
//
// Each stage leaves a performance mark (torumika-start:...), which the page
// bench (bench/web_bench.py) reads to tell where the time to the first
// picture goes.
var Module = (function () {
  performance.mark('torumika-start:loader');
  const text = document.getElementById('ProgramWasm').textContent.trim();
  let packed;
  if (Uint8Array.fromBase64) {
    packed = Uint8Array.fromBase64(text);
  } else {
    // atob's string holds a byte a character. A plain loop: a mapping
    // function called for each of some 100,000 bytes costs ten times more.
    const binary = atob(text);
    packed = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) packed[i] = binary.charCodeAt(i);
  }
  performance.mark('torumika-start:decoded');
  const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  // Compiled as it is unpacked where the browser can; else once it is.
  const compiled = (WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(new Response(unpacked, {headers: {'Content-Type': 'application/wasm'}}))
      : new Response(unpacked).arrayBuffer().then((bytes) => WebAssembly.compile(bytes)))
      .then((module) => {
        performance.mark('torumika-start:compiled');
        return module;
      });
  return {
    instantiateWasm(imports, done) {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => [instance, module]))
          .then(([instance, module]) => {
            performance.mark('torumika-start:instantiated');
            done(instance, module);
          }, (error) => console.error('the program could not start: ' + error));
      return {};
    },
    printErr: (text) => console.error(text),
  };
})();
