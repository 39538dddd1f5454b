;;; eglot-test.el --- Emacs's eglot and kolbrant-scan --lsp  -*- lexical-binding: t -*-
;; The file is opened in c-mode with eglot, its diagnostics read as Flymake
;; shows them (line from 1, column in characters from 1), a "(" typed after
;; a "{" behind non-ASCII letters, the buffer killed, the server shut down.
;; Each step writes its lines to the file KOLBRANT_OUT.
;; Environment: KOLBRANT_SCAN (the command), KOLBRANT_FILE, KOLBRANT_OUT.
(require 'eglot)
(require 'flymake)

(defvar kolbrant-lines nil "What the steps found, last first.")
(defvar kolbrant-published nil "The diagnostics of each publishDiagnostics, last first.")

(defun kolbrant-say (line)
  (push line kolbrant-lines))

(defun kolbrant-wait (done)
  "Waits until DONE gives non-nil, at most 20 seconds."
  (let ((tries 0))
    (while (and (not (funcall done)) (< tries 200))
      (accept-process-output nil 0.1)
      (setq tries (1+ tries)))))

(defun kolbrant-shown (step count)
  (kolbrant-wait (lambda () (= (length (flymake-diagnostics)) count)))
  (dolist (d (sort (flymake-diagnostics)
                   (lambda (a b)
                     (or (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))
                         (and (= (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))
                              (string< (flymake-diagnostic-text a)
                                       (flymake-diagnostic-text b)))))))
    (let ((beg (flymake-diagnostic-beg d)))
      (save-excursion
        (goto-char beg)
        (kolbrant-say (format "%s %d:%d %s %s" step (line-number-at-pos beg)
                              (1+ (- beg (line-beginning-position)))
                              (flymake-diagnostic-type d) (flymake-diagnostic-text d)))))))

(advice-add 'eglot-handle-notification :before
            (lambda (_server method &rest params)
              (when (eq method 'textDocument/publishDiagnostics)
                (push (plist-get params :diagnostics) kolbrant-published))))

(setq eglot-server-programs `((c-mode ,(getenv "KOLBRANT_SCAN") "--lsp"))
      eglot-send-changes-idle-time 0.1
      flymake-no-changes-timeout 0.1)
(unwind-protect
    (condition-case failure
        (progn
          (find-file (getenv "KOLBRANT_FILE"))
          (apply #'eglot--connect (eglot--guess-contact))
          (let ((server (eglot-current-server)))
            (kolbrant-shown "open" 3)
            (goto-char (point-min))
            (forward-line 2)
            (search-forward "{")
            (insert "(")
            ;; Emacs in batch runs no idle timers, by which eglot sends its
            ;; changes: sent as the timer would.
            (eglot--signal-textDocument/didChange)
            (kolbrant-shown "change" 5)
            (kill-buffer)
            (kolbrant-wait (lambda () (equal (car kolbrant-published) [])))
            (kolbrant-say (format "close %d" (length (car kolbrant-published))))
            ;; eglot-shutdown deletes the process right after "exit" (jsonrpc
            ;; of Emacs 28): the two messages are sent as it sends them, and
            ;; the server is left to end by itself.
            (let ((process (jsonrpc--process server)))
              (jsonrpc-request server :shutdown nil)
              (jsonrpc-notify server :exit nil)
              (kolbrant-wait (lambda () (not (process-live-p process))))
              (kolbrant-say (format "exit %d" (process-exit-status process))))))
      (error (kolbrant-say (format "error %S" failure))))
  (with-temp-file (getenv "KOLBRANT_OUT")
    (set-buffer-file-coding-system 'utf-8-unix)
    (insert (mapconcat #'identity (reverse kolbrant-lines) "\n") "\n")))
;;; eglot-test.el ends here
