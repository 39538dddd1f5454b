-- Neovim's own LSP client and kolbrant-scan --lsp: the file is opened, its
-- diagnostics read as Neovim shows them (line and byte column from 1), a
-- "(" typed after a "{" behind non-ASCII letters, the buffer closed, the
-- server stopped. Each step writes its lines to the file KOLBRANT_OUT.
-- Environment: KOLBRANT_SCAN (the command), KOLBRANT_FILE, KOLBRANT_ENCODING
-- ("utf-16", the client's default, or "utf-8", offered and used).
local scan = os.getenv('KOLBRANT_SCAN')
local file = os.getenv('KOLBRANT_FILE')
local encoding = os.getenv('KOLBRANT_ENCODING')
local out = assert(io.open(os.getenv('KOLBRANT_OUT'), 'w'))
local function say(line)
  out:write(line, '\n')
  out:flush()
end

local capabilities = vim.lsp.protocol.make_client_capabilities()
if encoding == 'utf-8' then
  capabilities.general = { positionEncodings = { 'utf-8', 'utf-16' } }
end
local published = {}
local exit_code
local client_id = vim.lsp.start_client({
  name = 'kolbrant',
  cmd = { scan, '--lsp' },
  root_dir = vim.fn.fnamemodify(file, ':h'),
  capabilities = capabilities,
  offset_encoding = encoding,
  handlers = {
    ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
      table.insert(published, result)
      vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
    end,
  },
  on_exit = function(code) exit_code = code end,
})
if not client_id then
  say('no client')
  vim.cmd('cquit')
end

vim.cmd('edit ' .. vim.fn.fnameescape(file))
local buf = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(buf, client_id)

local function shown(step, count)
  vim.wait(10000, function() return #vim.diagnostic.get(buf) == count end, 20)
  local diagnostics = vim.diagnostic.get(buf)
  table.sort(diagnostics, function(a, b)
    if a.lnum ~= b.lnum then return a.lnum < b.lnum end
    if a.col ~= b.col then return a.col < b.col end
    return a.code < b.code
  end)
  for _, d in ipairs(diagnostics) do
    local severity = d.severity == vim.diagnostic.severity.WARN and 'warning' or tostring(d.severity)
    say(string.format('%s %d:%d %s %s %s %s', step, d.lnum + 1, d.col + 1, severity, d.source,
      d.code, d.message))
  end
end

shown('open', 3)
-- What the server sent for line 3, in the encoding agreed on.
for _, d in ipairs(published[#published].diagnostics) do
  if d.range.start.line == 2 then say('sent 3 character ' .. d.range.start.character) end
end

-- A "(" typed just after the "{" of line 3 (byte 20 from 0, behind "ž😀").
local line = vim.api.nvim_buf_get_lines(buf, 2, 3, true)[1]
local brace = line:find('{', 1, true)
vim.api.nvim_buf_set_text(buf, 2, brace, 2, brace, { '(' })
shown('change', 5)

vim.api.nvim_buf_delete(buf, { force = true })
vim.wait(10000, function() return #published[#published].diagnostics == 0 end, 20)
say('close ' .. #published[#published].diagnostics)

vim.lsp.stop_client(client_id)
vim.wait(10000, function() return exit_code ~= nil end, 20)
say('exit ' .. tostring(exit_code))
vim.cmd('qall!')
